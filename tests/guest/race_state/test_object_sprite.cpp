// The object sprite builder: nothing on even race_frame_counter values; on odd
// ones the DMA source registers of animation frame 1, 0, 1, 2 (128 bytes apart
// from $0EBEBA) in the slot at A0, then one 2 x 2-cell entry from the object
// sprite table (the listing cartridge's fixture at $009CBE) with the view's
// origins and the attribute base, +162's bits 1, 4, 5, 6 cleared and the
// object index set, D0.b $FF; without room the slot filled and D0.b 0. Each
// case also against the reference listing on the interpreter, cycles compared.
#include <gtest/gtest.h>

#include <cstdint>

#include "cart_guest_race_state.h"
#include "guest/dispatch_table.h"
#include "guest/guest_ram.h"
#include "guest/race_state/race_state.h"
#include "guestbench/guestbench.h"
#include "runtime/cpu.h"
#include "runtime/m68k_access.h"

namespace {

constexpr uint32_t kSp = 0xFFFE00;
constexpr uint32_t kP1 = gram::player1_record, kP2 = gram::player2_record;
constexpr uint32_t kList = gram::race_sprite_list;
inline constexpr auto kTable = guest_merge_tables(kRaceStateDispatch);

uint16_t r16(uint32_t a) { return uint16_t(glue_peek16(a)); }
uint32_t r32(uint32_t a) { return glue_peek32(a); }

// The cartridge fixture's table: per object {y, x and attribute with bit 7 of
// +162 set, x and attribute with it clear}.
constexpr uint16_t kObjects[5][5] = {{0x0001, 0x0010, 0x0100, 0x0020, 0x0200},
                                     {0x0002, 0x0030, 0x0300, 0x0040, 0x0400},
                                     {0xFFF8, 0x0050, 0x0500, 0x0060, 0x0600},
                                     {0x0004, 0x0070, 0x0700, 0x0080, 0x0800},
                                     {0x0005, 0x0090, 0x0900, 0x00A0, 0x0A00}};

struct Build {
  int player = 1;
  uint16_t counter = 1, object = 2, index = 5;
  uint8_t selector = 0xFF;
  uint16_t view_x = 0x0020, view_y = 0x0030, sprite_y = 0x0088;
  uint32_t d0_high = 0x43210000;  // D0 apart from the object index (its low word)
};

void setup(const Build& b) {
  for (int i = 0; i < 8; i++) g_cpu.D[i] = 0x5A5A0000u + uint32_t(i) * 0x11111111u;
  g_cpu.D[0] = b.d0_high | b.object;
  g_cpu.D[7] = 0x77770000u | (b.player == 1 ? 0x818F : 0x8197);
  g_cpu.A[0] = b.player == 1 ? gram::view_block_dma : gram::view_block_dma2;
  g_cpu.A[3] = gram::ram_base;
  g_cpu.A[4] = b.player == 1 ? kP1 : kP2;
  g_cpu.A[7] = kSp;
  g_cpu.SR = 0x2700;
  gb_ram16(gram::race_frame_counter, b.counter);
  gb_ram32(gram::view_block_dma, 0x11112222);
  gb_ram16(gram::view_block_dma + 4, 0x3333);
  gb_ram32(gram::view_block_dma2, 0x11112222);
  gb_ram16(gram::view_block_dma2 + 4, 0x3333);
  gb_ram8((b.player == 1 ? kP1 : kP2) + gram::pr_handler_selector, b.selector);
  gb_ram16(gram::view_sprite_word, b.view_x);
  gb_ram16(gram::actor_screen_y, b.view_y);
  gb_ram16(gram::view_sprite_y, b.sprite_y);
  gb_ram32(gram::sprite_list_ptr, kList);
  gb_ram16(gram::sprite_list_index, b.index);
  for (uint32_t i = 0; i < 64; i++) gb_ram16(kList + 2 * i, 0x5555);
}

class ObjectSprite : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gb_setup_cart(kCart_guest_race_state_path, kTable.data(), uint32_t(kTable.size())));
  }
  void run(const Build& b) {
    EXPECT_EQ(gb_differential(0x009C12, [&] { setup(b); }), "");
    gb_reset();
    setup(b);
    ASSERT_EQ(gb_call(0x009C12, GB_TRANSLATED), 0);
    EXPECT_EQ(g_cpu.D[7], 0x77770000u | (b.player == 1 ? 0x818F : 0x8197));
  }
};

TEST_F(ObjectSprite, EvenCountersDrawNothing) {
  for (uint16_t counter : {0, 2, 4, 0x8000, 0xFFFE}) {
    Build b;
    b.counter = counter;
    run(b);
    EXPECT_EQ(g_cpu.D[0], 0x43210000u) << counter;  // the index 2 cleared with the low byte
    EXPECT_EQ(g_cpu.A[0], gram::view_block_dma);
    EXPECT_EQ(r32(gram::view_block_dma), 0x11112222u);
    EXPECT_EQ(r16(gram::view_block_dma + 4), 0x3333);
    EXPECT_EQ(r16(gram::sprite_list_index), 5);
    EXPECT_EQ(glue_peek8(kP1 + gram::pr_handler_selector), 0xFFu);
    for (uint32_t i = 0; i < 64; i++) EXPECT_EQ(r16(kList + 2 * i), 0x5555) << i;
  }
}

// Counters 1, 3, 5, 7, 9: frames 1, 0, 1, 2, 1; the slot holds $95ll96mm and
// $97hh of the frame's word address.
TEST_F(ObjectSprite, OddCountersSendTheAnimationFrame) {
  const uint16_t counters[] = {1, 3, 5, 7, 9, 0xFFFF};
  const uint32_t frames[] = {1, 0, 1, 2, 1, 2};
  for (int player = 1; player <= 2; player++)
    for (size_t i = 0; i < std::size(counters); i++) {
      Build b;
      b.player = player;
      b.counter = counters[i];
      run(b);
      const uint32_t words = (0x0EBEBA + 128 * frames[i]) >> 1;
      const uint32_t slot = player == 1 ? gram::view_block_dma : gram::view_block_dma2;
      EXPECT_EQ(r32(slot), 0x95009600u | (words & 0xFF) << 16 | (words >> 8 & 0xFF)) << counters[i];
      EXPECT_EQ(r16(slot + 4), 0x9700 | (words >> 16 & 0x7F)) << counters[i];
      EXPECT_EQ(g_cpu.A[0], slot + 6);
    }
}

// The entry below index 5: y, size $0500, attribute, x; +162 and D0 after it.
TEST_F(ObjectSprite, AppendsOneEntryFromTheTable) {
  struct Case {
    int player;
    uint16_t object;
    uint8_t selector, selector_after;
  };
  const Case cases[] = {{1, 2, 0xFF, 0x8F}, {1, 2, 0x05, 0x07}, {2, 0, 0xF2, 0x80},
                        {2, 4, 0x70, 0x04}, {1, 3, 0x88, 0x8B}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "player " << c.player << " object " << c.object << " +162 " << int(c.selector));
    Build b;
    b.player = c.player;
    b.object = c.object;
    b.selector = c.selector;
    run(b);
    const uint16_t* t = kObjects[c.object];
    const bool set = c.selector & 0x80;
    const uint16_t base = c.player == 1 ? 0x818F : 0x8197;
    const uint32_t e = kList + 8 * 4;
    EXPECT_EQ(r16(e), uint16_t(t[0] + 0xFFF0 + b.view_y + b.sprite_y));
    EXPECT_EQ(r16(e + 2), 0x0500);
    EXPECT_EQ(r16(e + 4), uint16_t((set ? t[2] : t[4]) + base));
    EXPECT_EQ(r16(e + 6), uint16_t((set ? t[1] : t[3]) + b.view_x + 0x100));
    EXPECT_EQ(r16(kList + 8 * 5), 0x5555);
    EXPECT_EQ(r16(kList + 8 * 3 + 6), 0x5555);
    EXPECT_EQ(r16(gram::sprite_list_index), 4);
    EXPECT_EQ(glue_peek8((c.player == 1 ? kP1 : kP2) + gram::pr_handler_selector), c.selector_after);
    EXPECT_EQ(g_cpu.D[0] & 0xFFFF, 0x00FFu);  // the new index 4, its low byte $FF
  }
}

// Without room (the lowered index 0 or below) the slot is filled but no
// entry written; D0.w is the lowered index with its low byte cleared.
TEST_F(ObjectSprite, NoRoomFillsTheSlotOnly) {
  struct Case {
    uint16_t index, d0;
  };
  const Case cases[] = {{1, 0x0000}, {0, 0xFF00}, {0x8000, 0x7F00}};
  for (const Case& c : cases) {
    Build b;
    b.index = c.index;
    run(b);
    EXPECT_EQ(g_cpu.D[0] & 0xFFFF, c.d0) << c.index;
    EXPECT_EQ(r16(gram::sprite_list_index), c.index);
    EXPECT_EQ(r32(gram::view_block_dma) >> 24, 0x95u);
    EXPECT_EQ(glue_peek8(kP1 + gram::pr_handler_selector), 0xFFu);
    for (uint32_t i = 0; i < 64; i++) EXPECT_EQ(r16(kList + 2 * i), 0x5555) << i;
  }
}

}  // namespace
