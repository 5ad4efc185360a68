// The password validation as the entry scene uses it: empty positions refused
// before any decoding, the game layer's trace at both exits, the registers it
// leaves; and the power-on fill on a cold start through the boot, without the
// boot bench's stand-in for it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "game/qd2_game.h"
#include "guestbench/boot_bench.h"
#include "password_fixture.h"
#include "runtime/cpu.h"
#include "runtime/dispatch.h"

using namespace pwtest;

namespace {

constexpr uint32_t kHookSites[] = {0x0235C0, 0x0235C4};

class PasswordCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gb_setup_cart(kCart_guest_password_path, kTable.data(), uint32_t(kTable.size())));
    gb_use_hook_sites(kHookSites, 2);
    poke_tables(random_tables(31));
    g_gb_hook_forward = qd2_instruction_hook;
    pw_trace = Qd2PasswordTrace{};
  }
  void TearDown() override {
    g_gb_hook_forward = nullptr;
    gb_use_hook_sites(nullptr, 0);
    gb_allow_spans();
  }
};

// An encoded password of a random state in the record, every byte after it planted.
void encoded_record(uint32_t seed) {
  std::mt19937 rng(seed);
  poke_state(random_state(rng));
  registers(seed);
  g_cpu.D[0] = (g_cpu.D[0] & 0xFFFF0000) | 44;
  ASSERT_EQ(gb_call(0x0234E6, GB_TRANSLATED), 0);
  gb_ram16(kRecord + PasswordWork::min_group, 0xFFFF);
}

TEST_F(PasswordCheck, EmptyPositionIsRefusedBeforeAnyDecoding) {
  for (uint32_t index : {0u, 1u, 7u, 15u})
    for (bool refuse : {false, true}) {
      SCOPED_TRACE(std::to_string(index) + (refuse ? " spans refused" : ""));
      gb_reset();
      encoded_record(index + 40);
      for (uint32_t i = PasswordWork::permuted_bits; i < PasswordWork::size; ++i) gb_ram8(kRecord + i, uint8_t(0xC3 ^ i));
      gb_ram16(kRecord + PasswordWork::min_group, 0xFFFF);
      gb_ram8(kRecord + index, 0);
      registers(7);
      g_cpu.D[0] = 0xABCD1234;
      if (refuse) gb_refuse_spans();
      ASSERT_EQ(gb_call(0x023594, GB_TRANSLATED), 0);
      gb_allow_spans();
      EXPECT_EQ(g_cpu.D[0], 0xABCD0000u);
      EXPECT_EQ(g_cpu.D[7] & 0xFFFF, 15 - index);
      EXPECT_EQ(g_cpu.A[1], kRecord + index + 1) << "past the last character tested";
      for (uint32_t i = PasswordWork::permuted_bits; i < PasswordWork::size; ++i)
        if (i != PasswordWork::min_group && i != PasswordWork::min_group + 1) {
          EXPECT_EQ(ram8(kRecord + i), uint8_t(0xC3 ^ i)) << i;
        }
      EXPECT_EQ(pw_trace.pc, 0x0235C4u);
      EXPECT_EQ(pw_trace.result, 0u);
      EXPECT_EQ(pw_trace.field_sum, 15 - index);
    }
}

TEST_F(PasswordCheck, TraceAtEachExitSeesResultAndFieldSum) {
  const struct {
    const char* name;
    int16_t min_group;
    bool tamper;
    uint32_t pc, result;
  } cases[] = {
      {"accepted", -1, false, 0x0235C0, 1},
      {"group below the lowest", 12, false, 0x0235C4, 0},
      {"check differs", -1, true, 0x0235C4, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    gb_reset();
    encoded_record(50);  // track 44: group 11
    gb_ram16(kRecord + PasswordWork::min_group, uint16_t(c.min_group));
    // Changing a bit of packed check bits 14..7 (permuted elsewhere) changes one character.
    if (c.tamper) {
      const uint8_t code = ram8(kRecord + 5);
      gb_ram8(kRecord + 5, uint8_t(code == 32 ? 1 : code + 1));
    }
    registers(8);
    g_cpu.D[0] = 0x55AA0000;
    const uint32_t serial = pw_trace.serial;
    ASSERT_EQ(gb_call(0x023594, GB_TRANSLATED), 0);
    EXPECT_EQ(g_cpu.D[0], 0x55AA0000u | c.result) << "the upper word kept";
    EXPECT_EQ(pw_trace.serial, serial + 1);
    EXPECT_EQ(pw_trace.pc, c.pc);
    EXPECT_EQ(pw_trace.result, c.result);
    EXPECT_EQ(pw_trace.field_sum, g_cpu.D[7] & 0xFFFF);
    EXPECT_EQ(pw_trace.address, kRecord);
    EXPECT_EQ(std::memcmp(pw_trace.work, &g_ram[kRecord & 0xFFFF], sizeof pw_trace.work), 0);
    EXPECT_EQ(g_cpu.A[1], kRecord + PasswordWork::packed_bits) << "left by the unpacking";
    EXPECT_EQ(g_cpu.A[0], kRecord);
  }
}

// ---------------------------------------------------------------- cold start

// The game's own power-on fill, called from the cold start in place of the
// boot bench's stand-in; it notes the state it encodes and what it leaves.
struct ColdFill {
  int calls = 0;
  GameState state;
  uint16_t track = 0;
  uint32_t a1 = 0;
} s_cold;

void cold_fill() {
  s_cold.calls += 1;
  s_cold.state.players = ram16(gram::players_option);
  s_cold.state.title = ram16(gram::title_option);
  s_cold.track = ram16(gram::track_index);
  for (int p = 0; p < 2; ++p) {
    s_cold.state.money[p] = ram16(gram::player_field(p, gram::pr_money));
    for (uint32_t i = 0; i < 9; ++i) s_cold.state.options[p][i] = ram8(gram::player_field(p, gram::pr_option_bytes + i));
  }
  func_0234C6();
  s_cold.a1 = g_cpu.A[1];
}

// The boot bench's fixture image with this test's cartridge tables, booted to
// the main-loop head.
TEST(PasswordColdStart, BothSlotsHoldTheStartPassword) {
  std::vector<uint8_t> img = gb_fixture_image();
  const Tables t = random_tables(33);
  for (uint32_t i = 0; i < 16; ++i) gb_put8(img, kPasswordOffsetTable + i, t.offsets[i]);
  for (uint32_t i = 0; i < 80; ++i) gb_put8(img, kPasswordPermutationTable + i, t.perm[i]);
  gb_seal(img, true);
  gb_reset();
  gb_use_boot_table({{0x0234C6, cold_fill}});
  gb_flow_reset();
  s_cold = ColdFill{};
  bool reached = false;
  GbState at_loop;
  g_gb_hook = [&](uint32_t pc) {
    if (pc != 0x001E18) return 0;
    if (!reached) reached = true, at_loop = gb_capture();
    return 1;
  };
  ASSERT_TRUE(gb_boot(img));
  for (int frame = 0; frame < 400 && !reached; ++frame) gb_frames(1);
  g_gb_hook = nullptr;
  ASSERT_TRUE(reached);
  ASSERT_EQ(s_cold.calls, 1);
  for (uint32_t a : g_gb_calls) EXPECT_NE(a, 0x0234C6u) << "the stand-in was not called";
  EXPECT_EQ(s_cold.a1, 0xFF18C2u);
  EXPECT_EQ(s_cold.track, 0) << "a fresh state";
  const std::array<uint8_t, 16> want = model_chars(model_packed(gathered_fields(s_cold.state, s_cold.track)), t);
  for (uint32_t i = 0; i < 16; ++i) {
    const uint8_t c1 = at_loop.ram[(gram::password_slot_1 + i) & 0xFFFF];
    const uint8_t c2 = at_loop.ram[(gram::password_slot_2 + i) & 0xFFFF];
    EXPECT_EQ(c1, c2) << i;
    EXPECT_GE(c1, 1) << i;
    EXPECT_LE(c1, 32) << i;
    EXPECT_EQ(c1, want[i]) << i;
  }
  for (uint32_t i = 0; i < g_miss_unique_count && i < kMissListSize; ++i)
    for (const DispatchEntry& e : kPasswordDispatch) EXPECT_NE(g_miss_unique_addrs[i], e.address);
}

}  // namespace
