// The game record driving the game-hooks cartridge on the interpreter: the
// entry at the reset routine, interrupts through the RAM trampoline, parking
// for a save at the main-loop head (never inside a handler), the slot file
// written and loaded back, and the hook sites reached by interpreted code.
#include <gtest/gtest.h>

#include "game_test_util.h"
#include "runtime/boot.h"
#include "runtime/fiber.h"
#include "runtime/frame.h"
#include "runtime/game_record.h"
#include "state/slot_file.h"

using namespace game_test;

namespace {

constexpr uint32_t kCmd = 0xFF0F00, kCmdArg = 0xFF0F02, kResD0 = 0xFF0F04, kResSr = 0xFF0F08;
constexpr uint32_t kHeadCount = 0xFF0F10, kVintCount = 0xFF0F14, kSeenVint = 0xFF0F1A, kHandlerDone = 0xFF0F1C;
constexpr uint32_t kAttractCount = 0xFF0F20, kSeenSfx = 0xFF0F24, kSeenMusic = 0xFF0F26, kFallback = 0xFF0F28;
constexpr uint32_t kEmitN = 0xFF0F2A, kSoundObject = 0xFF3000;

// One boot per process: the game coroutine and the machine are process-wide.
class GameCart : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    reset_game_layer();
    const std::vector<uint8_t> rom = read_file(kCart_game_hooks_path);
    ASSERT_EQ(rom.size(), 1048576u);
    g_state_file_services.ticks_ms = [] { return uint32_t(0); };
    ASSERT_EQ(duravur_machine_boot(rom.data(), rom.size()), 1);
    for (int f = 0; f < 4; ++f) step();
  }
  void SetUp() override {
    // Each test starts from the running machine with the game layer's hook state cleared.
    apply_race_sound(0);
    s_patched = 0;
    s_state_requested = s_state_parked = 0;
    step();
  }
  static int step() {
    SimInput in{};
    in.connected = 3;
    return duravur_sim_step(&in, nullptr, nullptr);
  }
  // Runs one command of the cartridge's main loop (done within two frames).
  static void command(uint16_t cmd, uint16_t arg = 0) {
    ram16(kCmdArg, arg);
    ram16(kCmd, cmd);
    for (int f = 0; f < 3 && ram16(kCmd) != 0; ++f) step();
    ASSERT_EQ(ram16(kCmd), 0) << "command " << cmd << " not taken";
  }
};

TEST_F(GameCart, EntryAndInterruptsRunTheCartridge) {
  const uint32_t head = ram32(kHeadCount), vint = ram32(kVintCount), done = ram32(kHandlerDone);
  for (int f = 0; f < 10; ++f) ASSERT_EQ(step(), 1);
  EXPECT_EQ(ram32(kHeadCount) - head, 10u) << "one main-loop pass per frame";
  EXPECT_EQ(ram32(kVintCount) - vint, 10u) << "the handler through $FF01EA every frame";
  EXPECT_EQ(ram32(kHandlerDone) - done, 10u) << "each handler ran to its end";
  EXPECT_EQ(s_state_parked, 0u);
}

TEST_F(GameCart, SaveRequestParksAtTheMainLoopHead) {
  s_state_poll_site = 0;
  const uint32_t attract = ram32(kAttractCount), done = ram32(kHandlerDone);
  s_state_requested = 1;
  ASSERT_EQ(step(), 1);
  ASSERT_EQ(s_state_parked, 1u);
  EXPECT_EQ(s_yield_site, uint32_t(YIELD_VBLANK_WAIT));
  // The handler passed its boundary site $01E9D8 with the request set, but
  // parking waited until the handler had returned.
  EXPECT_EQ(ram32(kAttractCount) - attract, 1u);
  EXPECT_EQ(ram32(kHandlerDone) - done, 1u);
  EXPECT_EQ(s_state_poll_site, 0x001E18u);
  uint8_t blob[16];
  ASSERT_EQ(qd2_state_save(blob, sizeof blob), 1);
  const uint8_t expected[16] = {'S', '2', 'D', 'Q', 1, 0, 0, 0, 0x18, 0x1E, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(std::memcmp(blob, expected, 16), 0);

  // Parked: the game does not run; interrupts still do.
  const uint32_t head = ram32(kHeadCount), vint = ram32(kVintCount);
  step();
  EXPECT_EQ(ram32(kHeadCount), head);
  EXPECT_EQ(ram32(kVintCount), vint + 1);
  // Released: the site's own work goes on as if nothing happened.
  s_state_requested = s_state_parked = 0;
  step();
  step();
  EXPECT_GT(ram32(kHeadCount), head);
}

TEST_F(GameCart, SlotFileRoundTripResumesAtTheSite) {
  const std::string dir = scratch_dir(), path = dir + "/native_save_1.bin";
  ASSERT_EQ(runner_save_state_file(path.c_str()), 1);
  for (int f = 0; f < 3 && !s_state_parked; ++f) step();
  ASSERT_EQ(s_state_parked, 1u);
  runner_state_pending_step();
  EXPECT_EQ(s_state_parked, 0u);
  const std::vector<uint8_t> file = read_file(path);
  ASSERT_GT(file.size(), kHostStateHeaderSize + 16);
  EXPECT_EQ(std::memcmp(file.data() + 8, g_game_spec.state_format_id, 26), 0);
  EXPECT_EQ(std::memcmp(file.data() + kHostStateHeaderSize, "S2DQ\x01\0\0\0\x18\x1E\0\0", 12), 0);

  const uint32_t saved_head = ram32(kHeadCount);
  for (int f = 0; f < 5; ++f) step();
  s_patched = 5;  // cleared by the post-restore hook
  ASSERT_EQ(runner_load_state_file(path.c_str()), 1);
  EXPECT_EQ(qd2_state_resume_pc(), 0x001E18u);
  EXPECT_EQ(s_patched, 0);
  EXPECT_EQ(ram32(kHeadCount), saved_head);
  for (int f = 0; f < 5; ++f) ASSERT_EQ(step(), 1);
  // The resumed main-loop head finishes its pass, then the loop goes on.
  EXPECT_GE(ram32(kHeadCount), saved_head + 4);
  const uint32_t vint = ram32(kVintCount);
  step();
  EXPECT_EQ(ram32(kVintCount), vint + 1);
  std::filesystem::remove_all(dir);
}

TEST_F(GameCart, SoundOptionHandledByTheHookOnTheInterpreter) {
  ram16(kSoundObject + 12, 0);
  const uint8_t presses[] = {0x02, 0x02, 0x01, 0x01};
  const int modes[] = {1, 2, 1, 0};
  for (int i = 0; i < 4; ++i) {
    command(1, presses[i]);
    EXPECT_EQ(s_mode, modes[i]);
    EXPECT_EQ(ram32(kResD0), 0u);
    EXPECT_TRUE(ram16(kResSr) & SR_Z);
  }
  EXPECT_EQ(ram16(kFallback), 0) << "the cartridge's own handler never ran";
}

TEST_F(GameCart, BothBracketsOnTheInterpreter) {
  apply_race_sound(2);
  step();
  for (uint16_t before : {0, 1}) {
    ram16(gram::sound_mode, before);
    step();
    EXPECT_EQ(ram16(kSeenVint), 0) << "the race handler's effects test sees 0";
    EXPECT_EQ(ram16(gram::sound_mode), before);
    command(3);
    EXPECT_EQ(ram16(kSeenSfx), 0);
    EXPECT_EQ(ram16(kSeenMusic), 1);
    EXPECT_EQ(ram16(gram::sound_mode), before);
    EXPECT_EQ(s_patched, 0);
  }
  EXPECT_EQ(g_second_z80, 1u);
  command(4);  // the title menu's object starts on music for Both
  EXPECT_EQ(ram16(kSoundObject + 12), 1);
  EXPECT_EQ(ram16(gram::sound_mode), 1);
  ram16(gram::sound_mode, 0);
  command(4);
  EXPECT_EQ(ram16(kSoundObject + 12), 1);
  EXPECT_EQ(ram16(gram::sound_mode), 0);
}

TEST_F(GameCart, SetupDrawRunsTheGuestEmitter) {
  ram16(0xFF53A8 + 6u * 3, 2);  // row 1: label 3 with two pieces, value entry 4 + value
  ram16(0xFF53AC + 6u * 3, 0x0040);
  ram16(0xFF53A8 + 6u * 6, 1);  // entry 4 + 2
  ram16(0xFF53AC + 6u * 6, 0x0080);
  ram16(0xFF2556, 1);
  ram16(0xFF2556 + 6, 2);
  ram16(kEmitN, 0);
  command(2);
  EXPECT_EQ(ram16(kEmitN), 3);
  EXPECT_EQ(ram16(kFallback), 0);
}

}  // namespace
