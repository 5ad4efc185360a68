// The race sprite list's finish: the worked one-player requests and links, the
// two-player compaction cases, the cut at 63 links and 64 entries sent, the
// stale slots that a large drop leaves linked, and the link loop over fewer
// than two entries; each case also against the reference listing on the
// interpreter and against a model of the steps.
#include <gtest/gtest.h>

#include <vector>

#include "runtime/glue.h"
#include "sprites_fixture.h"

namespace {

using namespace sprites_fixture;

struct Frame {
  bool two;
  uint16_t index, mark2, mark1;
};

// Every slot holds its tagged entry (link byte = the slot number).
void fill_list() {
  for (uint32_t k = 0; k < 128; k++) put_entry(slot(k), tagged(0xA000, k));
}

void frame(const Frame& f) {
  machine(f.index);
  gb_ram16(gram::two_player_flag, f.two ? 1 : 0);
  gb_ram16(gram::sprite_list_mark_p2, f.mark2);
  gb_ram16(gram::sprite_list_mark_p1, f.mark1);
  fill_list();
}

// The steps of the finish on a host copy of the list.
struct Model {
  std::vector<uint8_t> list;
  uint16_t request[8];
  int drop = 0;
};

Model model(const Frame& f) {
  Model m;
  for (uint32_t a = 0; a < 1024; a++) m.list.push_back(r8(kList + a));
  const int16_t i = int16_t(f.index);
  if (f.two && i <= 0x3F) {
    int16_t drop = int16_t(uint16_t(0x3F - i) >> 1);
    const int16_t e2 = int16_t(0x7F - f.mark2);
    const int16_t room = int16_t(0x40 - (int16_t(f.mark2) - i));
    const int16_t e1 = int16_t(f.mark2 - f.mark1);
    bool move = e2 > 0;
    if (move && room <= 0x12) drop = 0x12;
    if (move && e1 <= 0x10) move = false;
    if (move && int16_t(e1 - drop) <= 0x10) {
      drop = int16_t(uint16_t(drop) >> 1);
      if (e1 <= drop) move = false;
    }
    if (move) {
      m.drop = drop;
      const uint32_t from = 8u * f.mark2, to = 8u * uint32_t(f.mark2 - drop);
      for (uint32_t b = 0; b < 8u * uint32_t(e2); b++) m.list[to + b] = m.list[from + b];
    }
  }
  int16_t count = int16_t(0x7F - i);
  if (count > 0x3F) count = 0x3F;
  for (int16_t k = 0; k + 1 < count; k++) m.list[8 * (i + k) + 3] = uint8_t(k + 1);
  m.list[8 * (i + count - 1) + 3] = 0;
  int16_t n = int16_t(0x7F - i);
  uint32_t bytes = 0, source = kList;
  if (n > 0) {
    if (n > 0x40) n = 0x40;
    source = kList + 8u * uint32_t(i);
    bytes = 8u * uint32_t(n);
  }
  const uint32_t words = bytes >> 1;
  const uint16_t r[8] = {uint16_t(bytes), uint16_t(0x9300 + (words & 0xFF)), uint16_t(0x9400 + (words >> 8)),
                         uint16_t(0x9500 + ((source >> 1) & 0xFF)), uint16_t(0x9600 + ((source >> 9) & 0xFF)),
                         uint16_t(0x9700 + ((source >> 17) & 0x7F)), 0x7E00, 0x0082};
  for (int k = 0; k < 8; k++) m.request[k] = r[k];
  return m;
}

void expect_model(const Frame& f, const Model& m) {
  for (uint32_t a = 0; a < 1024; a++) ASSERT_EQ(r8(kList + a), m.list[a]) << "list byte +" << a;
  for (uint32_t k = 0; k < 8; k++) EXPECT_EQ(r16(gram::sprite_dma_request + 2 * k), m.request[k]) << "word " << k;
  EXPECT_EQ(r16(gram::sprite_list_index), f.index);
  EXPECT_EQ(g_cpu.A[7], kSp);
}

std::array<uint16_t, 8> request() {
  std::array<uint16_t, 8> r{};
  for (uint32_t k = 0; k < 8; k++) r[k] = r16(gram::sprite_dma_request + 2 * k);
  return r;
}

TEST(SpriteListFinish, OnePlayerLinksAndRequests) {
  setup_bench();
  struct Case {
    uint16_t index;
    std::array<uint16_t, 8> request;
    uint32_t linked;  // entries linked, the last one with 0
  };
  const Case cases[] = {
      {0x75, {0x0050, 0x9328, 0x9400, 0x9521, 0x96A0, 0x977F, 0x7E00, 0x0082}, 10},
      {0x3F, {0x0200, 0x9300, 0x9401, 0x9549, 0x969F, 0x977F, 0x7E00, 0x0082}, 63},
      {0x20, {0x0200, 0x9300, 0x9401, 0x95CD, 0x969E, 0x977F, 0x7E00, 0x0082}, 63},
      {0x7D, {0x0010, 0x9308, 0x9400, 0x9541, 0x96A0, 0x977F, 0x7E00, 0x0082}, 2},
  };
  for (const Case& c : cases) {
    gb_reset();
    const Frame f{false, c.index, 0x7F, 0x7F};
    frame(f);
    const Model m = model(f);
    ASSERT_EQ(gb_call(0x00B85E, GB_TRANSLATED), 0);
    EXPECT_EQ(request(), c.request) << c.index;
    for (uint32_t k = 0; k + 1 < c.linked; k++) EXPECT_EQ(r8(slot(c.index + k) + 3), k + 1) << c.index << " entry " << k;
    EXPECT_EQ(r8(slot(c.index + c.linked - 1) + 3), 0) << c.index;
    if (c.index + c.linked < 0x7F) {  // the entry after the end of the chain keeps its link byte
      EXPECT_EQ(r8(slot(c.index + c.linked) + 3), uint8_t(c.index + c.linked)) << c.index;
    }
    expect_model(f, m);
    EXPECT_EQ(gb_differential(0x00B85E, [&] { frame(f); }), "") << c.index;
  }
}

TEST(SpriteListFinish, TenEntriesCharge105InstructionsAnd928Cycles) {
  setup_bench();
  frame({false, 0x75, 0x7F, 0x7F});
  const uint64_t i0 = gb_insns();
  const uint32_t c0 = gb_cycles();
  ASSERT_EQ(gb_call(0x00B85E, GB_TRANSLATED), 0);
  EXPECT_EQ(gb_insns() - i0, 105u + 1u);  // and the bench's call
  EXPECT_EQ(gb_cycles() - c0, 928u);
  // N entries cost 586 + 38 x (N - 1); the cut at 63 adds one instruction of 8.
  for (uint16_t index : {0x7D, 0x60, 0x41}) {
    gb_reset();
    frame({false, index, 0x7F, 0x7F});
    ASSERT_EQ(gb_call(0x00B85E, GB_TRANSLATED), 0);
    EXPECT_EQ(gb_cycles(), 586u + 38u * (0x7Fu - index - 1)) << index;
  }
}

TEST(SpriteListFinish, TwoPlayerCompaction) {
  setup_bench();
  struct Case {
    Frame f;
    int drop;  // 0: nothing moves
  };
  const Case cases[] = {
      {{true, 0x30, 0x50, 0x38}, 7},   // 47 entries from slot $50 to $49
      {{true, 0x30, 0x60, 0x3A}, 18},  // room 16: 31 entries from $60 to $4E
      {{true, 0x20, 0x50, 0x3C}, 9},   // 15, then 18, then halved: to $47
      {{true, 0x30, 0x50, 0x40}, 0},   // E1 = 16
      {{true, 0x30, 0x7F, 0x40}, 0},   // no entries of player 2
      {{true, 0x40, 0x50, 0x44}, 0},   // 63 entries fit
      {{true, 0x3F, 0x41, 0x40}, 0},   // E1 = 1
  };
  for (const Case& c : cases) {
    gb_reset();
    frame(c.f);
    const Model m = model(c.f);
    EXPECT_EQ(m.drop, c.drop) << c.f.index << " " << c.f.mark2 << " " << c.f.mark1;
    ASSERT_EQ(gb_call(0x00B85E, GB_TRANSLATED), 0);
    expect_model(c.f, m);
    if (c.drop) {  // player 2's first and last entries in their new slots (link bytes rewritten)
      const uint32_t to = c.f.mark2 - uint32_t(c.drop);
      EXPECT_EQ(r16(slot(to)), tagged(0xA000, c.f.mark2)[0]);
      const std::array<uint16_t, 4> last = tagged(0xA000, 0x7E);
      EXPECT_EQ(r16(slot(0x7E - c.drop)), last[0]);
      EXPECT_EQ(r16(slot(0x7E - c.drop) + 4), last[2]);
    } else {
      for (uint32_t k = 0; k < 128; k++) EXPECT_EQ(r16(slot(k)), tagged(0xA000, k)[0]) << k;
    }
    EXPECT_EQ(gb_differential(0x00B85E, [&] { frame(c.f); }), "") << c.f.index;
  }
}

// A drop of 18 from I = $30 leaves slots $6D and $6E as they were; both lie
// among the 63 linked entries and are linked and sent as found.
TEST(SpriteListFinish, StaleSlotsAfterALargeDropAreLinkedAndSent) {
  setup_bench();
  const Frame f{true, 0x30, 0x60, 0x3A};
  frame(f);
  ASSERT_EQ(gb_call(0x00B85E, GB_TRANSLATED), 0);
  for (uint32_t k : {0x6Du, 0x6Eu}) EXPECT_EQ(r16(slot(k)), tagged(0xA000, k)[0]) << k;
  EXPECT_EQ(r8(slot(0x6D) + 3), 0x3E);  // entry 61
  EXPECT_EQ(r8(slot(0x6E) + 3), 0x00);  // entry 62 ends the chain
  EXPECT_EQ(r16(slot(0x6C)), tagged(0xA000, 0x7E)[0]);
  EXPECT_EQ(r16(gram::sprite_dma_request), 0x0200);
}

// With one entry the link loop's counter only meets the count after coming
// round: 65,536 passes that write link bytes upward through memory from the
// list (the race frame never brings such a list). Translated only: the passes
// run over the guest stack, so the interpreter's return would go astray.
TEST(SpriteListFinish, LinkLoopOverOneEntryRunsUntilItsCounterComesRound) {
  setup_bench();
  g_vblank_threshold = 0xFFFFFFFF;
  frame({false, 0x7E, 0x7F, 0x7F});
  ASSERT_EQ(gb_call(0x00B85E, GB_TRANSLATED), 0);
  g_vblank_threshold = kVblankThresholdDefault;
  EXPECT_EQ(gb_insns(), 1u + 2u + 8u + 1u + 5u * 65536u + 1u + 8u + 6u + 34u);
  EXPECT_EQ(r8(slot(0x7E) + 3), 1);            // the chain does not end in the list
  EXPECT_EQ(r8(slot(0x7F) + 3), 2);
  EXPECT_EQ(r8(slot(0x7E) + 8 * 255 + 3), 0);  // the byte counter: 256 comes round to 0
  EXPECT_EQ(r16(gram::sprite_dma_request), 0x0008);
}

}  // namespace
