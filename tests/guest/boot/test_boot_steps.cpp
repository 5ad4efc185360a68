// The boot routines that make no calls into other subsystems: expected values
// from the routines' own arithmetic, and each translation against its listing
// on the interpreter (registers, flags, memory).
#include <gtest/gtest.h>

#include <bitset>
#include <cstring>

#include "boot_test_util.h"


using namespace boot_test;

namespace {

// Runs boot routines from prepared work RAM and registers and checks what they leave, register
// side effects included. The random and stir tests chain calls so that one result feeds the next,
// while the state tests first fill RAM with marker values, so a byte left untouched can be told
// from one written. Each test calls setup() before it writes RAM or registers. Handler routines
// also need an exception frame on the stack and go through gb_enter; the others go through
// gb_call.
uint16_t step_from(uint16_t x) {
  gb_ram16(gram::rng16_state, x);
  EXPECT_EQ(gb_call(0x004430, GB_TRANSLATED), 0);
  EXPECT_EQ(g_cpu.D[0] & 0xFFFF, ram16(gram::rng16_state));
  return ram16(gram::rng16_state);
}

// No value is reloaded between steps, so a wrong result also spoils those after it. The five
// values follow next = x * $05E5 + $29 modulo 65536: $3A7D is 14973, 14973 * 1509 + 41 = 22594298,
// and its low 16 bits are $C2FA.
TEST(BootRandom, SeedsThenStepsFromTheSeed) {
  setup();
  ASSERT_EQ(gb_call(0x00441A, GB_TRANSLATED), 0);
  EXPECT_EQ(ram16(gram::rng16_state), 0x3A7D);
  EXPECT_EQ(ram16(gram::race_rng16_state), 0x4261);
  EXPECT_EQ(ram32(gram::rng_state), 0x3A7D5678u);
  for (uint16_t want : {0xC2FA, 0x4BCB, 0xC3C0, 0xDAE9, 0x5F96}) {
    ASSERT_EQ(gb_call(0x004430, GB_TRANSLATED), 0);
    EXPECT_EQ(ram16(gram::rng16_state), want);
    EXPECT_EQ(g_cpu.D[0] & 0xFFFF, want);
  }
}

// Zero leaves just the increment, $0029. $FFFF acts as -1 and gives $29 - $5E5 = $FA44 in 16 bits,
// which checks the wrap.
TEST(BootRandom, StepEdgeValues) {
  const struct {
    uint16_t x, next;
  } cases[] = {{0x0000, 0x0029}, {0xFFFF, 0xFA44}, {0x0001, 0x060E}, {0x3A7D, 0xC2FA}};
  setup();
  for (const auto& c : cases) EXPECT_EQ(step_from(c.x), c.next) << std::hex << c.x;
}

// The multiplier less one, 1508, is divisible by 4 and the increment is odd, which gives a
// generator modulo 65536 its full period. The start value is not marked beforehand, so it must
// come back exactly at step 65536. An earlier repeat of another value leaves period at 0, and a
// shorter cycle through the start leaves it too small.
TEST(BootRandom, PassesThroughEveryValueBeforeItRepeats) {
  setup();
  gb_ram16(gram::rng16_state, 0x3A7D);
  std::bitset<65536> seen;
  uint32_t period = 0;
  for (uint32_t i = 1; i <= 65536; ++i) {
    gb_call(0x004430, GB_TRANSLATED);
    const uint16_t v = ram16(gram::rng16_state);
    if (seen[v]) break;
    seen[v] = true;
    if (v == 0x3A7D) {
      period = i;
      break;
    }
  }
  EXPECT_EQ(period, 65536u);
  EXPECT_TRUE(seen.all());
}

// D1 and D2 come back from their low words alone: $12348000 returns as $FFFF8000, the old high
// word being replaced by copies of bit 15. Callers can't keep a long in either register across the
// step. D0 takes the result in its low word only.
TEST(BootRandom, StepReturnsD1AndD2SignExtendedAndKeepsTheHighWordOfD0) {
  const struct {
    uint32_t d1, d2, d1_after, d2_after;
  } cases[] = {
      {0x12348000, 0xABCD7FFF, 0xFFFF8000, 0x00007FFF},
      {0x0000FFFF, 0xFFFF0001, 0xFFFFFFFF, 0x00000001},
  };
  for (const auto& c : cases) {
    setup();
    gb_ram16(gram::rng16_state, 0x3A7D);
    g_cpu.D[0] = 0x5A5A0000;
    g_cpu.D[1] = c.d1;
    g_cpu.D[2] = c.d2;
    const uint32_t a7 = g_cpu.A[7];
    ASSERT_EQ(gb_call(0x004430, GB_TRANSLATED), 0);
    EXPECT_EQ(g_cpu.D[1], c.d1_after);
    EXPECT_EQ(g_cpu.D[2], c.d2_after);
    EXPECT_EQ(g_cpu.D[0], 0x5A5AC2FAu);
    EXPECT_EQ(g_cpu.A[7], a7);
  }
}

// The second pass starts from the four longs the first one left, so it checks the chaining as well
// as the arithmetic. D0 returns the last long, while D1 and A0 must survive in full.
TEST(BootStir, FromZeroThenAgain) {
  setup();
  g_cpu.D[1] = 0x11112222;
  g_cpu.A[0] = 0x00123456;
  const uint32_t first[4] = {0x7362541F, 0xF320B894, 0x76471218, 0x66704960};
  const uint32_t second[4] = {0xE6C4A83E, 0x59A3C548, 0x531130E5, 0xA9AAB18D};
  for (const uint32_t* want : {first, second}) {
    ASSERT_EQ(gb_call(0x008AE6, GB_TRANSLATED), 0);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(ram32(gram::stir_state + 4 * i), want[i]) << i;
    EXPECT_EQ(g_cpu.D[0], want[3]);
    EXPECT_EQ(g_cpu.D[1], 0x11112222u);
    EXPECT_EQ(g_cpu.A[0], 0x00123456u);
  }
}

TEST(BootState, ColdInitialisationOfTheGameState) {
  setup();
  // A non-zero pattern in the records shows that the zeros checked below were written by the
  // routine.
  for (uint32_t a = gram::player1_record; a < gram::player_records_end; ++a) gb_ram8(a, 0xA5);
  for (uint32_t a : {gram::start_mode, gram::start_track_group, gram::players_option, gram::two_player_flag,
                     gram::title_option, gram::title_option_menu, gram::sound_mode, gram::demo_track_cursor})
    gb_ram16(a, 0x1234);
  ASSERT_EQ(gb_call(0x0020C4, GB_TRANSLATED), 0);
  EXPECT_EQ(ram8(gram::first_pass_flag), 0xFF);
  for (uint32_t a : {gram::start_mode, gram::start_track_group, gram::players_option, gram::two_player_flag,
                     gram::title_option, gram::title_option_menu, gram::sound_mode, gram::demo_track_cursor})
    EXPECT_EQ(ram16(a), 0) << std::hex << a;
  for (int p = 0; p < 2; ++p) {
    for (int w = 0; w < 4; ++w)
      EXPECT_EQ(ram16(pfield(p, gram::pr_setup_words + 2 * w)), (w == 0 || w == 3) ? 1 : 0) << p << w;
    EXPECT_EQ(ram8(pfield(p, gram::pr_option_byte9)), p);
    EXPECT_EQ(ram8(pfield(p, 0)), 0);
  }
  // The thirteenth, zeroed char ends each string, as the names in RAM are twelve characters padded
  // with spaces and carry no terminator that the test relies on.
  char name1[13] = {}, name2[13] = {};
  for (int i = 0; i < 12; ++i) name1[i] = char(ram8(gram::player1_name + i)), name2[i] = char(ram8(gram::player2_name + i));
  EXPECT_STREQ(name1, "PLAYER ONE  ");
  EXPECT_STREQ(name2, "PLAYER TWO  ");
  // This is the bare seed: the initialisation seeds the generator without stepping it.
  EXPECT_EQ(ram16(gram::rng16_state), 0x3A7D);
  EXPECT_EQ(g_cpu.D[7] & 0xFFFF, 0xFFFFu);
}

TEST(BootState, PerPlayerSetUpFillsTheStandingsAndKeepsTheirLastBytes) {
  setup();
  // The table is 20 entries of 6 bytes. Entry 5, for example, must read $06 $05 $0000 $EEEE:
  // place, index, a cleared word, then two bytes the routine may not touch.
  for (uint32_t a = gram::standings_table; a < gram::standings_table + 120; ++a) gb_ram8(a, 0xEE);
  ASSERT_EQ(gb_call(0x0041B6, GB_TRANSLATED), 0);
  EXPECT_EQ(ram16(pfield(0, gram::pr_race_position)), 1);
  EXPECT_EQ(ram16(pfield(1, gram::pr_race_position)), 2);
  for (uint32_t n = 0; n < 20; ++n) {
    const uint32_t e = gram::standings_table + 6 * n;
    EXPECT_EQ(ram8(e), n + 1);
    EXPECT_EQ(ram8(e + 1), n);
    EXPECT_EQ(ram16(e + 2), 0);
    EXPECT_EQ(ram16(e + 4), 0xEEEE);
  }
}

// Each translation against its listing on the interpreter, over a few fixtures.
TEST(BootSteps, TranslationsAgreeWithTheirListings) {
  // Fills $FF1600 to $FF24FF from a linear generator, so a seed repeats exactly the same fixture
  // in both runs. The registers get values with unrelated high words, and D2 has bit 15 set so
  // that a word restore with sign extension shows. The low five bits of SR vary the incoming
  // condition codes.
  auto scribble = [](uint32_t seed) {
    uint32_t x = seed;
    for (uint32_t a = 0xFF1600; a < 0xFF2500; a += 2) {
      x = x * 1103515245u + 12345u;
      gb_ram16(a, uint16_t(x >> 16));
    }
    g_cpu.D[0] = x ^ 0x80008000;
    g_cpu.D[1] = x * 3;
    g_cpu.D[2] = x * 7 | 0x8000;
    g_cpu.D[7] = x * 11;
    g_cpu.A[0] = 0xFF9F3C;
    g_cpu.SR = uint16_t(0x2700 | (x & 0x1F));
  };
  const struct {
    uint32_t address;
    // True for a routine that ends in RTE: it needs an exception frame and is entered as a
    // handler.
    bool enter;
  } routines[] = {{0x004430, false}, {0x00441A, false}, {0x008AE6, false}, {0x0020C4, false}, {0x002138, false},
                  {0x00214A, false}, {0x002166, false}, {0x00218E, false}, {0x0041B6, false}, {0x023B50, false},
                  {0x002098, true}};
  for (const auto& r : routines) {
    for (uint32_t seed : {1u, 0xBEEFu, 0x7FFF1234u}) {
      SCOPED_TRACE(testing::Message() << std::hex << r.address << " seed " << seed);
      // The fixture is built inside the callback, and the frame is pushed after the scribble has
      // set the registers. An empty string means that no difference was found.
      const std::string d = gb_differential(
          r.address,
          [&] {
            setup();
            scribble(seed);
            if (r.enter) gb_push_exception_frame(0x2300);
          },
          r.enter);
      EXPECT_EQ(d, "");
    }
  }
}

// Only the low words of D0 and D7 survive the handler: $0000F000 returns as $FFFFF000.
TEST(BootHandler, RestoresD0AndD7SignExtendedAndCountsOneBlank) {
  const struct {
    uint32_t d0, d7, d0_after, d7_after;
  } cases[] = {
      {0x12348001, 0xABCD0005, 0xFFFF8001, 0x00000005},
      {0xFFFF0002, 0x0000F000, 0x00000002, 0xFFFFF000},
  };
  for (const auto& c : cases) {
    setup();
    gb_ram16(gram::vblank_counter, 41);
    g_cpu.D[0] = c.d0;
    g_cpu.D[7] = c.d7;
    g_cpu.D[3] = 0x33333333;
    gb_push_exception_frame(0x2300);
    // Taken after the frame is pushed, so the return must raise A7 by the frame's 6 bytes, a
    // status word and a long return address.
    const uint32_t a7 = g_cpu.A[7];
    ASSERT_EQ(gb_enter(0x002098, GB_TRANSLATED), 0);
    EXPECT_EQ(g_cpu.D[0], c.d0_after);
    EXPECT_EQ(g_cpu.D[7], c.d7_after);
    EXPECT_EQ(g_cpu.D[3], 0x33333333u);
    EXPECT_EQ(ram16(gram::vblank_counter), 42);
    EXPECT_EQ(g_cpu.SR, 0x2300);
    EXPECT_EQ(g_cpu.A[7], a7 + 6);
  }
}

}  // namespace
