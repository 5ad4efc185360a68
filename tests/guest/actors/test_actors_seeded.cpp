// The actor builder and draw dispatcher against their listings on 10,000
// seeded fixtures: random road line lists, road tables, request words, kinds,
// descriptors and part lists; a quarter of them with register spans refused.
#include <gtest/gtest.h>

#include <random>

#include "actors_fixture.h"

namespace {

using namespace actors_fixture;

template <class T>
T pick(std::mt19937& rng, std::initializer_list<T> values) {
  // The modulo needs a non-empty list. A value listed twice is twice as likely to come up.
  return *(values.begin() + rng() % values.size());
}
// Three draws in four stay below small, which must not be 0; the fourth takes the low 16 bits of a
// raw draw, so it can be any word.
uint16_t small_or_any(std::mt19937& rng, uint32_t small) {
  return uint16_t(rng() % 4 == 0 ? rng() : rng() % small);
}

// The order of the draws is part of each fixture: adding, removing or moving one changes what
// later fields get for the same seed.
Scene random_scene(std::mt19937& rng) {
  Scene s = scene();
  for (Line& l : s.lines) {
    // Two times in three the word is a signed value from -0x200 to 0x1FF in two's complement: a
    // remainder of 0 gives 0xFE00.
    l.centre = uint16_t(rng() % 3 == 0 ? rng() : rng() % 0x400 - 0x200);
    l.screen = small_or_any(rng, 250);
    l.clip = small_or_any(rng, 250);
    l.bias = small_or_any(rng, 0x100);
  }
  for (uint16_t& w : s.road) w = uint16_t(rng() % 5 == 0 ? rng() : 0x0100 + rng() % 0x2000);
  // The random last entry is drawn even when another value is picked, so this line uses two draws
  // whatever the outcome.
  s.kind = pick<uint16_t>(rng, {0x81, 0x82, 0x83, 0x84, 0x8A, 0xBD, 0xF8, 0xF9, 0xFC, 0xFD, 0x00, 0x86,
                                uint16_t(rng())});
  s.select = pick<uint16_t>(rng, {0, 1, 5, 0xFFFF, 0xFD66, 0xFFFE, uint16_t(rng())});
  s.line_count = small_or_any(rng, 0x81);
  s.viewer_lateral = small_or_any(rng, 0x200);
  s.height_shift = uint16_t(rng() % 70);
  s.view_height = pick<uint16_t>(rng, {200, 96, uint16_t(rng())});
  s.column_bias = uint16_t(rng() % 0x40 - 0x20);
  s.frame_base = uint16_t(rng() % 16);
  s.two_player = uint16_t(rng() % 2);
  s.p1_slot = uint16_t(rng() % 6);
  s.p2_slot = uint16_t(rng() % 6);
  s.clip_line = uint16_t(rng());
  s.pair_state = uint16_t(rng());
  s.list_index = uint16_t(rng() % 0x80);
  s.n = small_or_any(rng, 0x80);
  s.lateral = uint16_t(rng() % 2 ? rng() : rng() % 0x400 - 0x200);
  s.fraction = uint16_t(rng());
  s.elevation = uint16_t(rng() % 3 == 0 ? 0 : rng());
  s.row = uint16_t(rng() % 24);
  // Of seven equally likely entries, four are the two fixture descriptors and three are other
  // addresses, 0 among them.
  s.a1 = pick<uint32_t>(rng, {kPart, kPart, kViewPart, kViewPart, 0, 0xFFFF9000, 0x80FF6400});
  s.part_attribute = uint16_t(rng());
  s.parts.clear();
  const uint32_t n = 1 + rng() % 4;
  // Braced initialisers evaluate left to right, which keeps these four draws in a fixed order.
  for (uint32_t p = 0; p < n; p++)
    s.parts.push_back({int16_t(rng() % 0x80 - 0x40), int16_t(rng() % 0x40 - 0x10), uint16_t(rng()),
                       uint16_t(1 + rng() % 3)});
  return s;
}

TEST(ActorsSeeded, BuilderAndDispatcherAgreeWithTheListings) {
  setup_bench();
  for (uint32_t seed = 1; seed <= 10000; seed++) {
    // A fresh generator per seed lets a reported seed be rebuilt alone, without running the ones
    // before it.
    std::mt19937 rng(seed);
    const Scene s = random_scene(rng);
    // Drawn before the lambda, so the setup makes the same choice however often it runs.
    const bool refuse = rng() % 4 == 0;
    const std::string d = gb_differential(0x00B314, [&] {
      load(s, seed);
      if (refuse) gb_refuse_spans();
    });
    ASSERT_EQ(d, "") << "seed " << seed;
  }
  gb_allow_spans();
}

}  // namespace
