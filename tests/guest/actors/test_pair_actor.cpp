// The kind-$F9 extent step: the pass mark (actor_drawn, bit 1 of the pass
// flags) always; the centre and the half width of a visible box, $FFFF for a
// box off the screen sideways, the half height for a box starting at or below
// the clip line; nothing stored when no line of the box shows. Each case also
// against the reference listing on the interpreter, spans allowed and refused.
#include <gtest/gtest.h>

#include "cart_guest_actors4.h"
#include "guest/actors/actors.h"
#include "guest/dispatch_table.h"
#include "guest/guest_ram.h"
#include "guestbench/guestbench.h"
#include "runtime/cpu.h"
#include "runtime/m68k_access.h"

namespace {

constexpr auto kTable = guest_merge_tables(kActorsDispatch);
constexpr uint32_t kSp = 0xFFFE00;
constexpr uint16_t kCentreBefore = 0x1234, kExtentBefore = 0x5678;  // an earlier actor's words

uint16_t r16(uint32_t a) { return uint16_t(glue_peek16(a)); }

struct Box {
  int16_t x, y;
  uint16_t scale;
  int16_t clip;
  uint8_t flags = 0x01;  // bit 0: a kind-$F8 actor drawn earlier in the pass
};

void load_box(const Box& b, uint32_t seed = 0x59) {
  gb_seed_registers(seed, kSp, 0x2700);
  g_cpu.A[3] = gram::ram_base;
  g_cpu.D[1] = (g_cpu.D[1] & 0xFFFF0000u) | uint16_t(b.x);
  g_cpu.D[2] = (g_cpu.D[2] & 0xFFFF0000u) | uint16_t(b.y);
  gb_ram16(gram::pair_actor_scale, b.scale);
  gb_ram16(gram::pair_actor_limit, uint16_t(b.clip));
  gb_ram8(gram::actor_drawn, 0);
  gb_ram8(gram::pair_actor_flags, b.flags);
  gb_ram16(gram::pair_actor_centre, kCentreBefore);
  gb_ram16(gram::pair_actor_extent, kExtentBefore);
}

struct Case {
  Box b;
  bool stored;
  uint16_t extent;  // when stored
};

// Scale $100: a = 16, w = 20, V = 12. Scale 8: a = 0 (off sideways), V = 0.
const Case kCases[] = {
    {{0x40, 0x10, 0x100, 0x30}, true, 0x14},            // top 4, bottom above the clip line
    {{0x40, 0x40, 0x100, 0x30}, true, 0x0C},            // top $34 at or below the clip line: V
    {{0x40, 0x3C, 0x100, 0x30}, true, 0x0C},            // top $30 exactly at the clip line
    {{0x40, 0x38, 0x100, 0x30}, true, 0x14},            // bottom past the clip line, 3 lines left
    {{0x40, 0x3B, 0x100, 0x30}, false, 0},              // top $2F: no line above the clip line
    {{0x40, 0x04, 0x100, 0x30}, true, 0x14},            // top above line 0
    {{0x40, 0x00, 0x100, 0x30}, true, 0x14},            // line 0 alone
    {{int16_t(0xFF00), 0x10, 0x100, 0x30}, true, 0xFFFF},  // right edge -236
    {{-0x94, 0x10, 0x100, 0x30}, true, 0x14},           // right edge exactly -128
    {{-0x95, 0x10, 0x100, 0x30}, true, 0xFFFF},         // right edge -129
    {{0x94, 0x10, 0x100, 0x30}, true, 0x14},            // left edge exactly 128
    {{0x95, 0x10, 0x100, 0x30}, true, 0xFFFF},          // left edge 129
    {{0x40, 0x05, 0x008, 0x30}, false, 0},              // a = 0, V = 0 above the clip line
    {{0x40, 0x40, 0x008, 0x30}, true, 0x0000},          // a = 0 at the clip line: V = 0 stored
    {{0x40, 0x10, 0xFFFF, 0x30}, true, 0x0FFF + 0x03FF},  // widest: w $13FE on screen
    {{0x40, 0x10, 0x100, 0x30, 0x02}, true, 0x14},      // bit 1 already set
};

TEST(PairActorExtent, MarkAndBoxWords) {
  ASSERT_TRUE(gb_setup_cart(kCart_guest_actors4_path, kTable.data(), uint32_t(kTable.size())));
  for (const Case& k : kCases) {
    SCOPED_TRACE(testing::Message() << "x " << k.b.x << " y " << k.b.y << " scale " << k.b.scale);
    gb_reset();
    load_box(k.b);
    const M68kCpu entry = g_cpu;
    ASSERT_EQ(gb_call(0x00C9B6, GB_TRANSLATED), 0);
    EXPECT_EQ(glue_peek8(gram::actor_drawn), 0xFF);
    EXPECT_EQ(glue_peek8(gram::pair_actor_flags), k.b.flags | 0x02);
    EXPECT_EQ(r16(gram::pair_actor_centre), k.stored ? uint16_t(k.b.x) : kCentreBefore);
    EXPECT_EQ(r16(gram::pair_actor_extent), k.stored ? k.extent : kExtentBefore);
    EXPECT_EQ(g_cpu.D[1], entry.D[1]);
    EXPECT_EQ(g_cpu.D[5], entry.D[5]);
    EXPECT_EQ(g_cpu.D[7], entry.D[7]);
    EXPECT_EQ(g_cpu.A[7], kSp);
    EXPECT_EQ(gb_differential(0x00C9B6, [&] { load_box(k.b); }), "");
    EXPECT_EQ(gb_differential(0x00C9B6, [&] { load_box(k.b); gb_refuse_spans(); }), "");
  }
}

// A negative line: only the mark, 5 instructions and 66 cycles; the worked
// example: 41 instructions and 358 cycles; the box at the clip line: 37 and 326.
TEST(PairActorExtent, Charges) {
  ASSERT_TRUE(gb_setup_cart(kCart_guest_actors4_path, kTable.data(), uint32_t(kTable.size())));
  struct Charge {
    Box b;
    uint64_t insns;
    uint32_t cycles;
  };
  const Charge charges[] = {
      {{0x40, -1, 0x100, 0x30}, 5, 66},
      {{0x40, int16_t(0x8000), 0x100, 0x30}, 5, 66},
      {{0x40, 0x10, 0x100, 0x30}, 41, 358},
      {{0x40, 0x40, 0x100, 0x30}, 37, 326},
  };
  for (const Charge& c : charges) {
    for (bool refuse : {false, true}) {
      gb_reset();
      load_box(c.b);
      if (refuse) gb_refuse_spans();
      const M68kCpu entry = g_cpu;
      ASSERT_EQ(gb_call(0x00C9B6, GB_TRANSLATED), 0);
      EXPECT_EQ(gb_insns(), 1 + c.insns) << "the call, then the routine's: " << c.b.y << " " << refuse;
      EXPECT_EQ(gb_cycles(), c.cycles) << c.b.y << " " << refuse;
      if (c.b.y < 0) {
        EXPECT_EQ(glue_peek8(gram::actor_drawn), 0xFF);
        EXPECT_EQ(glue_peek8(gram::pair_actor_flags), 0x03);
        EXPECT_EQ(r16(gram::pair_actor_centre), kCentreBefore);
        EXPECT_EQ(r16(gram::pair_actor_extent), kExtentBefore);
        for (int r = 0; r < 8; r++) EXPECT_EQ(g_cpu.D[r], entry.D[r]) << "D" << r;
      }
      EXPECT_EQ(gb_differential(0x00C9B6, [&] { load_box(c.b); if (refuse) gb_refuse_spans(); }), "");
    }
  }
}

}  // namespace
