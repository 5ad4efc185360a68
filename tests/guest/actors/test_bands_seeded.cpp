// The band drawing routines, the block-fill kernel and the kind-$F9 steps
// against their listings on 10,000 seeded fixtures each: positions, bottom
// lines, sizes, clip and split lines, first lines, players, plane B words and
// pass flags; a quarter of them with register spans refused. Half widths of
// 256 to 511 stay out: the listing's kernel runs over work RAM there.
#include <gtest/gtest.h>

#include <random>

#include "bands_fixture.h"

namespace {

using namespace bands_fixture;

int16_t near_or_any(std::mt19937& rng, int range, int offset) {
  return int16_t(rng() % 8 == 0 ? rng() : rng() % range - offset);
}

// The visible half width the kernel gets, by the window rule of the drawing
// routines: a value of 256 to 511 only comes from the right cut.
bool wide_half_width(int16_t x, uint16_t w) {
  const int16_t right = int16_t(x + w), left = int16_t(x - w);
  if (right < -128 || left > 128 || right < 128) return false;
  const uint16_t half = uint16_t(128 - left) >> 1;
  return half >= 256 && half <= 511;
}

Scene random_scene(std::mt19937& rng, uint32_t routine) {
  Scene s;
  for (;;) {
    s.x = near_or_any(rng, 800, 400);
    s.size = uint16_t(rng() % 6 == 0 ? rng() : rng() % 0x1400);
    s.saved_size = uint16_t(rng() % 6 == 0 ? rng() : rng() % 0x1400);
    // The kind-$FD routine draws with the size it copies on entry.
    const uint16_t used = routine == 0x00BCFC || routine == 0x00BEC2 ? s.size : s.saved_size;
    const uint16_t w = used >> 4;
    if (!wide_half_width(s.x, routine == 0x00CA42 || routine == 0x00C3E2 ? uint16_t(w + (w >> 2)) : w)) break;
  }
  s.b = int16_t(rng() % 5 == 0 ? -int(rng() % 40) : int(rng() % 240));
  s.clip = uint16_t(rng() % 250 - 10);
  s.saved_clip = uint16_t(rng() % 250 - 10);
  s.split = uint16_t(rng() % 250 - 20);
  s.first_line = rng() % 2 ? 8 : 111;
  s.player = uint16_t(rng() % 4 == 0 ? rng() % 3 : rng() % 2);
  s.flags = uint8_t(rng() % 3 == 0 ? rng() : rng() % 4);
  s.pass_line = uint16_t(rng() % 5 == 0 ? -int(rng() % 40) : int(rng() % 240));
  s.pass_centre = uint16_t(near_or_any(rng, 800, 400));
  for (uint16_t& p : s.plane_b) p = uint16_t(rng() % 4 == 0 ? rng() : rng() % 0x200);
  return s;
}

TEST(BandsSeeded, DrawingRoutinesAndStepsAgreeWithTheListings) {
  setup_bench();
  for (uint32_t routine : {0x00BCFC, 0x00BEC2, 0x00CA42, 0x00C3C4, 0x00C3E2}) {
    for (uint32_t seed = 1; seed <= 10000; seed++) {
      std::mt19937 rng(seed * 7 + routine);
      Scene s = random_scene(rng, routine);
      // The deferred draw takes its position from the pass words.
      if (routine == 0x00C3E2) {
        s.x = int16_t(s.pass_centre);
        s.b = int16_t(s.pass_line);
        while (wide_half_width(int16_t(s.pass_centre), uint16_t((s.saved_size >> 4) + (s.saved_size >> 6))))
          s.pass_centre = uint16_t(near_or_any(rng, 800, 400));
      }
      const uint32_t seed_regs = uint32_t(rng());
      const bool refuse = rng() % 4 == 0;
      const std::string d = gb_differential(routine, [&] {
        gb_seed_registers(seed_regs, kSp, uint16_t(0x2700 | (seed_regs & 0x1F)));
        load(s);
        if (refuse) gb_refuse_spans();
      });
      ASSERT_EQ(d, "") << "routine $" << std::hex << routine << std::dec << " seed " << seed;
    }
  }
  gb_allow_spans();
}

TEST(BandsSeeded, KernelAgreesWithTheListing) {
  setup_bench();
  for (uint32_t seed = 1; seed <= 10000; seed++) {
    std::mt19937 rng(seed);
    Scene s;
    s.player = uint16_t(rng() % 4 == 0 ? rng() : rng() % 2);
    uint16_t v;
    do {
      v = uint16_t(rng() % 3 == 0 ? rng() : rng() % 300 - 20);
    } while (v >= 256 && v <= 511);
    const uint32_t seed_regs = uint32_t(rng());
    const bool refuse = rng() % 4 == 0;
    const std::string d = gb_differential(0x00C180, [&] {
      gb_seed_registers(seed_regs, kSp, uint16_t(0x2700 | (seed_regs & 0x1F)));
      load(s);
      g_cpu.D[4] = (g_cpu.D[4] & 0xFFFF0000u) | v;
      if (refuse) gb_refuse_spans();
    });
    ASSERT_EQ(d, "") << "seed " << seed << " v " << v;
  }
  gb_allow_spans();
}

}  // namespace
