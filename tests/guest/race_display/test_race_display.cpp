// Race display uploads: the race-screen VDP mode, the race VBlank colour step
// and the race palette fade step against their reference listings on the
// interpreter, with the worked examples and edge cases, spans allowed and
// refused.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "cart_guest_race_display.h"
#include "guest/dispatch_table.h"
#include "guest/guest_ram.h"
#include "guest/race_display/race_display.h"
#include "guestbench/gb_trace.h"
#include "guestbench/guestbench.h"
#include "runtime/cpu.h"
#include "runtime/machine.h"
#include "runtime/m68k_access.h"

namespace {

// Calls three race-display routines by their cartridge addresses and checks them in two ways.
// Differential tests run a fixture through gb_differential for comparison with the reference
// listing; the other tests make a translated call and check ports, memory, registers and, mostly,
// cycle counts against worked numbers. Each fixture starts from seeded registers and plants
// recognisable words around the expected stores, so a stray or missing write shows up. Span
// refusal is a global switch: it goes on after or within the set-up and must be lifted before the
// next case.
constexpr auto kTable = guest_merge_tables(kRaceDisplayDispatch);
constexpr uint32_t kSp = 0xFFFE00;
// The buffer holds one word per colour, so byte offset 0x34 is colour 26 (52 / 2) and 0x36 is
// colour 27.
constexpr uint32_t kColour26 = gram::palette_buffer + 0x34, kColour27 = gram::palette_buffer + 0x36;
constexpr uint32_t kP1Shown = gram::player1_record + gram::pr_colour_shown;
constexpr uint32_t kP2Shown = gram::player2_record + gram::pr_colour_shown;
// The four scanline table pointers in the order the colour step writes them.
constexpr uint32_t kTablePtrs[] = {gram::hint_table_ptr, gram::scanline_table_ptr, gram::scanline_table4_ptr,
                                   gram::scanline_table3_ptr};

uint16_t ram16(uint32_t a) { return uint16_t(m68k_read16(a)); }

class RaceDisplay : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gb_load_cart(kCart_guest_race_display_path));
    gb_use_table(kTable.data(), uint32_t(kTable.size()));
    gb_use_hook_sites(nullptr, 0);
  }
  // An ASSERT that fails between refusing and allowing spans leaves the test at once, so the
  // switch is restored here for the next one.
  void TearDown() override { gb_allow_spans(); }
};

// Registers with distinct values, A3 and A6 as in race code.
void registers(uint32_t seed) {
  // A fixed seed makes a failure repeatable. The fixed A3, A6 and A7 overwrite their slots after
  // the draws.
  std::mt19937 rng(seed);
  for (int i = 0; i < 8; ++i) g_cpu.D[i] = rng();
  for (int i = 0; i < 7; ++i) g_cpu.A[i] = rng() & 0xFFFFFF;
  g_cpu.A[3] = gram::work_base;
  g_cpu.A[6] = 0xC00000;
  g_cpu.A[7] = kSp;
  // Supervisor mode with interrupt level 7, and the five condition flags random, so a routine
  // cannot lean on flags it did not set itself.
  g_cpu.SR = uint16_t(0x2700 | (rng() & 0x1F));
}

// ---------------------------------------------------------------- race-screen VDP mode

// The command words in register order; registers 6, 8, 9 and 14 have no shadow store.
constexpr uint16_t kModeWords[19] = {0x8014, 0x8124, 0x8230, 0x8300, 0x8407, 0x855F, 0x8600, 0x8700, 0x8800, 0x8900,
                                     0x8A00, 0x8B03, 0x8C00, 0x8D2E, 0x8E00, 0x8F02, 0x9011, 0x9100, 0x9201};
// These four slots must keep their planted value even though the registers themselves are written.
constexpr bool unshadowed(uint32_t n) { return n == 6 || n == 8 || n == 9 || n == 14; }

// Interrupts enabled on entry and every shadow slot planted.
void mode_fixture(uint32_t seed) {
  registers(seed);
  // Replaces the level 7 mask from registers(), otherwise the test could not tell whether the
  // routine masks interrupts itself. The clear flags also make the final SR predictable.
  g_cpu.SR = 0x2000;
  // Plants 24 slots although the mode has 19 registers, so that a store running past register 18
  // is visible.
  for (uint32_t n = 0; n < 24; ++n) gb_ram16(gram::vdp_reg_shadow + 2 * n, uint16_t(0xA000 + n));
}

TEST_F(RaceDisplay, VdpModeAgreesWithItsListing) {
  for (bool refuse : {false, true}) {
    SCOPED_TRACE(refuse);
    EXPECT_EQ(gb_differential(0x002520, [&] {
                mode_fixture(21);
                if (refuse) gb_refuse_spans();
              }),
              "");
    gb_allow_spans();
  }
}

TEST_F(RaceDisplay, VdpModeWritesTheRaceRegistersAndTheirShadow) {
  for (bool refuse : {false, true}) {
    SCOPED_TRACE(refuse);
    gb_reset();
    mode_fixture(22);
    const M68kCpu before = g_cpu;
    if (refuse) gb_refuse_spans();
    gb_trace_start();
    gb_trace_window(0xC00000, 0xC0001F);
    ASSERT_EQ(gb_call(0x002520, GB_TRANSLATED), 0);
    std::vector<uint32_t> ports;
    // Packs each access into 32 bits: the shift drops the address's top byte, so 0x8014 written to
    // 0xC00004 becomes 0x00048014. A read is logged as 0xFFFF, which matches no command word, so
    // an unexpected port read fails the comparison too.
    for (const GbTraceEntry& e : gb_trace())
      if (e.address >= 0xC00000 && e.address <= 0xC0001F) ports.push_back(e.address << 16 | (e.write ? e.value : 0xFFFF));
    gb_trace_stop();
    gb_allow_spans();
    std::vector<uint32_t> expected;
    for (uint16_t w : kModeWords) expected.push_back(0xC00004u << 16 | w);
    EXPECT_EQ(ports, expected) << "the 19 command words, in order, through the control port";
    EXPECT_EQ(gb_insns(), 1u + 48) << "the call, then the routine's";
    EXPECT_EQ(gb_cycles(), 684u);
    for (uint32_t n = 0; n < 19; ++n)
      EXPECT_EQ(ram16(gram::vdp_reg_shadow + 2 * n), unshadowed(n) ? 0xA000 + n : kModeWords[n]) << "register " << n;
    EXPECT_EQ(ram16(gram::vdp_reg_shadow + 2 * 19), 0xA000 + 19) << "nothing past register 18";
    EXPECT_EQ(g_machine.vdp.reg[1], 0x24) << "display off, vertical interrupts on";
    EXPECT_EQ(g_machine.vdp.reg[13], 0x2E);
    // The last word stored is 0x9201; its top bit is set, hence N, and the other flags are clear.
    EXPECT_EQ(g_cpu.SR, 0x2700 | SR_N) << "interrupts left masked; flags of the last store";
    for (int r = 0; r < 8; ++r) EXPECT_EQ(g_cpu.D[r], before.D[r]) << "D" << r;
    for (int r = 0; r < 8; ++r) EXPECT_EQ(g_cpu.A[r], before.A[r]) << "A" << r;
  }
}

// ---------------------------------------------------------------- colour step

// The colour words, the four tables (one word each at $FF3000 + $400 k + the
// split offset, the words around it planted) and the two shown words.
void colour_fixture(uint16_t two_player, uint32_t seed) {
  registers(seed);
  gb_ram16(kColour26, 0x0ACE);
  gb_ram16(kColour27, 0x0468);
  gb_ram16(gram::two_player_flag, two_player);
  gb_ram32(gram::split_entry_offset, 0x340);
  for (uint32_t k = 0; k < 4; ++k) {
    gb_ram32(kTablePtrs[k], 0xFF3000 + 0x400 * k);
    for (uint32_t i = 0x33C; i < 0x346; i += 2) gb_ram16(0xFF3000 + 0x400 * k + i, uint16_t(0x1111 * (k + 1)));
  }
  gb_ram16(kP1Shown, 0x0BAD);
  gb_ram16(kP2Shown, 0x0DAD);
}

TEST_F(RaceDisplay, ColourStepAgreesWithItsListing) {
  // 0xFFFF is there to show that any non-zero flag, including a negative one, agrees with the
  // listing.
  for (uint16_t two : {0, 1, 0xFFFF})
    for (bool refuse : {false, true}) {
      SCOPED_TRACE(std::to_string(two) + (refuse ? " spans refused" : ""));
      EXPECT_EQ(gb_differential(0x005218, [&] {
                  colour_fixture(two, 7 + two);
                  if (refuse) gb_refuse_spans();
                }),
                "");
      gb_allow_spans();
    }
}

TEST_F(RaceDisplay, ColourStepPlacesEachPlayersWord) {
  const struct {
    uint16_t two;
    uint64_t insns;
    uint32_t cycles;
  } cases[] = {{0, 7, 98}, {1, 21, 294}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.two);
    gb_reset();
    colour_fixture(c.two, 3);
    const M68kCpu before = g_cpu;
    // The counters are read after the fixture, so only the call itself is measured.
    const uint64_t i0 = gb_insns();
    const uint32_t c0 = gb_cycles();
    ASSERT_EQ(gb_call(0x005218, GB_TRANSLATED), 0);
    EXPECT_EQ(gb_insns() - i0, 1 + c.insns);  // the call, then the routine's
    EXPECT_EQ(gb_cycles() - c0, c.cycles);
    EXPECT_EQ(g_machine.vdp.cram[26], 0x0ACE) << "player 1's word in colour 26";
    EXPECT_EQ(ram16(kP1Shown), 0x0ACE);
    // With one player the second shown word must keep its planted 0x0DAD.
    EXPECT_EQ(ram16(kP2Shown), c.two ? 0x0468 : 0x0DAD);
    // Only the word at 0x340 may change, and only with two players; a long store would spoil the
    // neighbour at 0x342.
    for (uint32_t k = 0; k < 4; ++k)
      for (uint32_t i = 0x33C; i < 0x346; i += 2)
        EXPECT_EQ(ram16(0xFF3000 + 0x400 * k + i), c.two && i == 0x340 ? 0x0468 : 0x1111 * (k + 1)) << k << " " << i;
    // D0 keeps its upper half and ends with the last colour moved: player 2's with two players,
    // otherwise player 1's.
    EXPECT_EQ(g_cpu.D[0], (before.D[0] & 0xFFFF0000) | (c.two ? 0x0468 : 0x0ACE));
    // A0 is left at 0xFF3F40, the target word in the fourth table; with one player it is not
    // touched.
    EXPECT_EQ(g_cpu.A[0], c.two ? 0xFF3000 + 0xC00 + 0x340 : before.A[0]);
    for (int r = 1; r < 8; ++r) EXPECT_EQ(g_cpu.D[r], before.D[r]) << "D" << r;
    for (int r = 1; r < 8; ++r) EXPECT_EQ(g_cpu.A[r], before.A[r]) << "A" << r;
  }
}

// ---------------------------------------------------------------- palette fade step

// D4.W the current colour, D5.W the target, distinct upper words.
void fade_fixture(uint16_t current, uint16_t target, uint32_t seed) {
  registers(seed);
  g_cpu.D[4] = (g_cpu.D[4] & 0xFFFF0000) | current;
  g_cpu.D[5] = (g_cpu.D[5] & 0xFFFF0000) | target;
}

TEST_F(RaceDisplay, FadeStepAgreesWithItsListing) {
  std::mt19937 rng(42);
  std::vector<std::pair<uint16_t, uint16_t>> pairs = {{0x0000, 0x0EEE}, {0x0E0E, 0x00E0}, {0x0FFF, 0x0EEE},
                                                      {0x0E00, 0x0E02}, {0x0EEE, 0x0000}, {0x0246, 0x0642}};
  // Full 16-bit random words also exercise the bits outside 0x0EEE.
  for (int i = 0; i < 40; ++i) pairs.push_back({uint16_t(rng()), uint16_t(rng())});
  for (const auto& [current, target] : pairs)
    for (bool refuse : {false, true}) {
      SCOPED_TRACE(std::to_string(current) + " toward " + std::to_string(target) + (refuse ? " spans refused" : ""));
      // The structured bindings are copied by name because C++17 does not let a lambda capture
      // them directly.
      EXPECT_EQ(gb_differential(0x00673C, [&, current = current, target = target] {
                  fade_fixture(current, target, current ^ target);
                  if (refuse) gb_refuse_spans();
                }),
                "");
      gb_allow_spans();
    }
}

// Runs one fade step translated from the registers as they are; its cycles.
uint32_t fade_step(bool refuse = false) {
  if (refuse) gb_refuse_spans();
  const uint32_t c0 = gb_cycles();
  EXPECT_EQ(gb_call(0x00673C, GB_TRANSLATED), 0);
  gb_allow_spans();
  return gb_cycles() - c0;
}

TEST_F(RaceDisplay, FadeStepFromBlackToWhiteInSevenCalls) {
  for (bool refuse : {false, true}) {
    SCOPED_TRACE(refuse);
    gb_reset();
    fade_fixture(0x0000, 0x0EEE, 5);
    const M68kCpu before = g_cpu;
    // Each channel climbs by 2 per call, so seven calls give 7 * 0x0222 = 0x0EEE.
    for (uint16_t n = 1; n <= 7; ++n) {
      fade_step(refuse);
      EXPECT_EQ(g_cpu.D[4] & 0xFFFF, 0x0222u * n) << n;
      EXPECT_EQ(g_cpu.D[0] & 0xFFFF, 0x0222u * n) << n;
    }
    const uint32_t d0 = g_cpu.D[0];
    EXPECT_EQ(fade_step(refuse), 46u) << "the eighth call finds the target";
    EXPECT_EQ(g_cpu.D[0], d0) << "D0 unchanged";
    EXPECT_TRUE(g_cpu.SR & SR_Z);
    // The routine works on the low words of these registers, so only their upper halves are
    // promised to survive.
    for (int r : {0, 2, 4, 5, 6}) EXPECT_EQ(g_cpu.D[r] >> 16, before.D[r] >> 16) << "upper word of D" << r;
    for (int r : {1, 3, 7}) EXPECT_EQ(g_cpu.D[r], before.D[r]) << "D" << r;
  }
}

TEST_F(RaceDisplay, FadeStepCases) {
  // Each channel moves by 2 toward its target: 0x0E0E toward 0x00E0 gives blue E to C, green 0 to
  // 2, red E to C, or 0x0C2C. In the unequal rows D2 holds the target's red and D6 the masked
  // incoming colour. The zeros in the equal row are fillers that are never compared.
  const struct {
    uint16_t current, target, d4, d0, d2, d6;
    bool equal;
  } cases[] = {
      // blue and red down, green up
      {0x0E0E, 0x00E0, 0x0C2C, 0x0C2C, 0x0000, 0x0E0E, false},
      // only red moves
      {0x0E00, 0x0E02, 0x0E02, 0x0E02, 0x0002, 0x0E00, false},
      // equal once masked: D4 masked, nothing else
      {0x0FFF, 0x0EEE, 0x0EEE, 0, 0, 0, true},
      // the bits outside $0EEE of either word carry nothing
      {0xF111, 0x1FFF, 0x0222, 0x0222, 0x000E, 0x0000, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.current) + " toward " + std::to_string(c.target));
    gb_reset();
    fade_fixture(c.current, c.target, 9);
    const M68kCpu before = g_cpu;
    const uint32_t cycles = fade_step();
    const uint32_t hi = 0xFFFF0000;
    EXPECT_EQ(g_cpu.D[4], (before.D[4] & hi) | c.d4);
    EXPECT_EQ(g_cpu.D[5], (before.D[5] & hi) | (c.target & 0x0EEE));
    if (c.equal) {
      EXPECT_EQ(cycles, 46u);
      EXPECT_TRUE(g_cpu.SR & SR_Z);
      for (int r : {0, 2, 6}) EXPECT_EQ(g_cpu.D[r], before.D[r]) << "D" << r;
    } else {
      EXPECT_EQ(g_cpu.D[0], (before.D[0] & hi) | c.d0);
      EXPECT_EQ(g_cpu.D[2], (before.D[2] & hi) | c.d2);
      EXPECT_EQ(g_cpu.D[6], (before.D[6] & hi) | c.d6);
      // After a step, Z describes the new colour, not arrival: 0x0E00 toward 0x0E02 reaches its
      // target with Z clear, and it takes another call to find the two equal.
      EXPECT_EQ(bool(g_cpu.SR & SR_Z), c.d4 == 0);
      EXPECT_FALSE(g_cpu.SR & (SR_V | SR_C));
    }
  }
}

}  // namespace
