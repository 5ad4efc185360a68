// View resets and view mode entries: the reset words and D3 by player and
// race; entry 1's nibble (0: the descriptor fill with D0 = 0), image word and
// frame code + $40, the unchanged code's return; entry 2's magnitude, flip
// mask from bit 11 of +730 and frame code + $60, the block DMA word cleared
// on both exits; entry 3 without a descriptor list. The registers handed to
// the composers, the sprite entries and the fill, player 2's entries running
// on with D7.w = $003A; charges as stated; each case also against the
// reference listing on the interpreter, composers and fill included.
#include <gtest/gtest.h>

#include "request_fixture.h"

namespace {

using namespace request_fixture;

constexpr uint32_t kImageWords = 0x00A978;
constexpr uint32_t kImageEntries = 0x00ABB0;

struct Seen {
  uint32_t target;
  std::array<uint32_t, 8> d;
  uint32_t a0, a1, a4;
  uint32_t cycles;
};
Seen s_seen;
template <uint32_t Address>
void next_double() {
  s_seen = {Address, {g_cpu.D[0], g_cpu.D[1], g_cpu.D[2], g_cpu.D[3], g_cpu.D[4], g_cpu.D[5], g_cpu.D[6], g_cpu.D[7]},
            g_cpu.A[0], g_cpu.A[1], g_cpu.A[4], gb_cycles()};
}
// The routines the entries hand over to, replaced by doubles that note the
// registers and the cycles at their entry.
void watch_next() {
  s_seen = {};
  gb_override(0x00AEC0, next_double<0x00AEC0>);
  gb_override(0x00A9EA, next_double<0x00A9EA>);
  gb_override(0x00ABA2, next_double<0x00ABA2>);
  gb_override(0x00AC4C, next_double<0x00AC4C>);
  gb_override(0x00AEA6, next_double<0x00AEA6>);
}

void view(int player, uint16_t two_player, uint16_t last_code) {
  requests();
  windows();
  gb_ram16(gram::two_player_flag, two_player);
  for (uint32_t a : {gram::view_window_mark, gram::view_window_mark_p2, gram::actor_priority_word,
                     gram::actor_screen_x, gram::actor_screen_y, gram::actor_clip_line, gram::mask_band_line})
    gb_ram16(a, 0x1111);
  gb_ram16(gram::last_view_frame_code, player == 1 ? last_code : 0x7777);
  gb_ram16(gram::last_view_frame_code_p2, player == 2 ? last_code : 0x7777);
  gb_ram16(gram::view_frame_code, 0xEEEE);
  gb_ram16(gram::view_block_dma, 0xCCCC);
  gb_ram16(gram::view_block_dma2, 0xCCCC);
}

// The entries' ROM tables (kept across gb_reset).
void image_tables() {
  for (uint32_t n = 1; n <= 15; n++) gb_rom16(kImageWords + 2 * (n - 1), uint16_t(0x0300 + n));
  gb_rom16(kImageEntries, 0x0201);                   // image 1
  gb_rom16(kImageEntries + 4 * 0x07FF, 0x0A05);      // image $0800
  gb_rom16(kImageEntries + 4 * 0x0800, 0x0206);      // image $0801
}

// Resets: the words and D3; D3's upper word and every other register kept.
TEST(ViewReset, WordsAndOrigin) {
  setup_bench();
  struct Case {
    uint32_t routine;
    uint16_t two_player;
    uint16_t origin;
    uint32_t cycles, insns;
  };
  const Case cases[] = {{0x00A896, 0, 0x00C6, 134, 10}, {0x00A896, 1, 0x005E, 142, 11},
                        {0x00A8C4, 0, 0x005E, 112, 8},  {0x00A8C4, 1, 0x005E, 112, 8}};
  for (const Case& c : cases) {
    gb_reset();
    auto setup = [&] { view(1, c.two_player, 0); };
    setup();
    const M68kCpu before = g_cpu;
    ASSERT_EQ(gb_call(c.routine, GB_TRANSLATED), 0);
    const bool p1 = c.routine == 0x00A896;
    EXPECT_EQ(r16(gram::view_window_mark), p1 ? 0x8000 : 0x1111);
    EXPECT_EQ(r16(gram::view_window_mark_p2), p1 ? 0x1111 : 0x8000);
    EXPECT_EQ(r16(gram::actor_priority_word), 0x8000);
    EXPECT_EQ(r16(gram::actor_screen_x), 0x0080);
    EXPECT_EQ(r16(gram::actor_screen_y), c.origin);
    EXPECT_EQ(r16(gram::actor_clip_line), c.origin);
    EXPECT_EQ(r16(gram::mask_band_line), 0x0000);
    EXPECT_EQ(g_cpu.D[3], (before.D[3] & 0xFFFF0000u) | c.origin);
    for (int i : {0, 1, 2, 4, 5, 6, 7}) EXPECT_EQ(g_cpu.D[i], before.D[i]) << "D" << i;
    for (int i = 0; i < 8; i++) EXPECT_EQ(g_cpu.A[i], before.A[i]) << "A" << i;
    EXPECT_EQ(gb_cycles(), c.cycles);
    EXPECT_EQ(gb_insns(), c.insns + 1);
    EXPECT_EQ(gb_differential(c.routine, setup), "") << std::hex << c.routine << " " << c.two_player;
  }
}

// Entry 1: the nibble of +728.
TEST(ModeEntry1, NibbleImageAndFrameCode) {
  setup_bench();
  image_tables();
  struct Case {
    uint16_t word;      // +728
    uint16_t last;      // the player's last frame code
    uint32_t next;      // 0: RTS
  };
  const Case cases[] = {
      {0x0010, 0x1234, 0x00AEC0},  // nibble 0: the fill at level 4
      {0xFFF0, 0x1234, 0x00AEC0},
      {0x0003, 0x1234, 0x00A9EA},  // image 3, code $0343
      {0x00AF, 0x1234, 0x00A9EA},  // image 15
      {0x0003, 0x0343, 0},         // unchanged code
  };
  for (int player : {1, 2}) {
    const uint32_t routine = player == 1 ? 0x00A940 : 0x00A9B2;
    const uint32_t reset = player == 1 ? 134 : 112;
    const uint32_t last = player == 1 ? gram::last_view_frame_code : gram::last_view_frame_code_p2;
    const uint32_t request = player == 1 ? gram::view_pattern_request : gram::view_pattern_request_p2;
    for (const Case& c : cases) {
      for (bool refused : {false, true}) {
        gb_reset();
        auto setup = [&] {
          view(player, 0, c.last);
          g_cpu.D[0] = 0x55550000u | c.word;
        };
        setup();
        const M68kCpu before = g_cpu;
        watch_next();
        if (refused) gb_refuse_spans();
        ASSERT_EQ(gb_call(routine, GB_TRANSLATED), 0);
        gb_allow_spans();
        EXPECT_EQ(s_seen.target, c.next) << std::hex << c.word;
        EXPECT_EQ(r16(gram::mask_band_line), 0x0000);  // the reset ran
        const uint32_t n = c.word & 15;
        const uint16_t image = uint16_t(0x0300 + n), code = uint16_t(image + 0x40);
        if (c.next == 0x00AEC0) {
          EXPECT_EQ(s_seen.d[0], 0x55550000u);
          EXPECT_EQ(s_seen.a4, request);
          EXPECT_EQ(r16(last), c.last);
          EXPECT_EQ(r16(gram::view_frame_code), 0xEEEE);
          EXPECT_EQ(s_seen.cycles, reset + 44);
        } else if (c.next == 0x00A9EA) {
          EXPECT_EQ(s_seen.d[0], 0x55550000u | (2 * (n - 1)));
          EXPECT_EQ(uint16_t(s_seen.d[5]), c.last);
          EXPECT_EQ(uint16_t(s_seen.d[6]), image);
          EXPECT_EQ(s_seen.d[7], (before.D[7] & 0xFFFF0000u) | (player == 1 ? 0 : 0x3A));
          EXPECT_EQ(uint16_t(s_seen.d[3]), player == 1 ? 0x00C6 : 0x005E);  // a one-player race
          EXPECT_EQ(s_seen.a4, request);
          EXPECT_EQ(s_seen.d[1], before.D[1]);
          EXPECT_EQ(s_seen.d[2], before.D[2]);
          EXPECT_EQ(s_seen.a0, before.A[0]);
          EXPECT_EQ(r16(last), code);
          EXPECT_EQ(r16(gram::view_frame_code), code);
          EXPECT_EQ(s_seen.cycles, reset + (player == 1 ? 154 : 148));
        } else {
          EXPECT_EQ(r16(last), code);
          EXPECT_EQ(r16(gram::view_frame_code), code);
          EXPECT_EQ(gb_cycles(), reset + 132);
        }
        if (!refused) {
          EXPECT_EQ(gb_differential(routine, setup), "") << std::hex << c.word << " player " << player;
        }
      }
    }
  }
}

// Entry 2: the magnitude of +730 picks the image, bit 11 of +730 the mask.
TEST(ModeEntry2, ImageMaskAndFrameCode) {
  setup_bench();
  image_tables();
  struct Case {
    uint16_t word;  // +730
    uint32_t image_entry;
    uint16_t mask;
    bool same;      // the last code equals the new one
  };
  const Case cases[] = {
      {0x0001, kImageEntries, 0x0800, false},              {0xFFFF, kImageEntries, 0x0000, false},
      {0x0800, kImageEntries + 4 * 0x07FF, 0x0000, false}, {0xF7FF, kImageEntries + 4 * 0x0800, 0x0800, false},
      {0x8000, kImageEntries - 4, 0x0800, false},          // $8000 stays $8000: the word before the table
      {0x0001, kImageEntries, 0x0800, true},               {0xFFFF, kImageEntries, 0x0000, true},
  };
  for (int player : {1, 2}) {
    const uint32_t routine = player == 1 ? 0x00AB02 : 0x00AB52;
    const uint32_t reset = player == 1 ? 142 : 112;  // a two-player race
    const uint32_t last = player == 1 ? gram::last_view_frame_code : gram::last_view_frame_code_p2;
    const uint32_t block = player == 1 ? gram::view_block_dma : gram::view_block_dma2;
    for (const Case& c : cases) {
      for (bool refused : {false, true}) {
        gb_reset();
        const uint16_t image = uint16_t(r16(c.image_entry) ^ c.mask), code = uint16_t(image + 0x60);
        auto setup = [&] {
          view(player, 1, c.same ? code : 0x1234);
          g_cpu.D[0] = 0x55550000u | c.word;
        };
        setup();
        const M68kCpu before = g_cpu;
        watch_next();
        if (refused) gb_refuse_spans();
        ASSERT_EQ(gb_call(routine, GB_TRANSLATED), 0);
        gb_allow_spans();
        EXPECT_EQ(s_seen.target, c.same ? 0x00AC4Cu : 0x00ABA2u) << std::hex << c.word;
        const uint16_t m = (c.word & 0x8000) ? uint16_t(-c.word) : c.word;
        EXPECT_EQ(s_seen.d[0], 0x55550000u | uint16_t(4 * (m - 1))) << std::hex << c.word;
        EXPECT_EQ(uint16_t(s_seen.d[1]), c.mask) << std::hex << c.word;
        EXPECT_EQ(uint16_t(s_seen.d[6]), image) << std::hex << c.word;
        EXPECT_EQ(uint16_t(s_seen.d[4]), player == 1 ? 0x018F : 0x0197);
        EXPECT_EQ(s_seen.a1, kImageEntries);
        EXPECT_EQ(s_seen.a0, block);
        EXPECT_EQ(s_seen.a4, player == 1 ? gram::view_pattern_request : gram::view_pattern_request_p2);
        EXPECT_EQ(uint16_t(s_seen.d[3]), 0x005E);
        EXPECT_EQ(s_seen.d[2], before.D[2]);
        EXPECT_EQ(r16(block), 0x0000);  // cleared on both exits
        EXPECT_EQ(r16(player == 1 ? gram::view_block_dma2 : gram::view_block_dma), 0xCCCC);
        const uint32_t negative = (c.word & 0x8000) ? 4 : 0;
        if (c.same) {
          EXPECT_EQ(uint16_t(s_seen.d[5]), code);
          EXPECT_EQ(uint16_t(s_seen.d[7]), code);
          EXPECT_EQ(r16(gram::view_frame_code), code);
          EXPECT_EQ(s_seen.cycles, reset + 174 + negative);
        } else {
          EXPECT_EQ(uint16_t(s_seen.d[5]), 0x1234);
          EXPECT_EQ(s_seen.d[7], (before.D[7] & 0xFFFF0000u) | (player == 1 ? 0 : 0x3A));
          EXPECT_EQ(r16(last), code);
          EXPECT_EQ(r16(gram::view_frame_code), code);
          EXPECT_EQ(s_seen.cycles, reset + (player == 1 ? 212 : 206) + negative) << std::hex << c.word;
        }
        if (!refused) {
          EXPECT_EQ(gb_differential(routine, setup), "") << std::hex << c.word << " player " << player;
        }
      }
    }
  }
}

// Entry 3: no descriptor list, nothing written and no reset; else the reset
// and the fill by the view stream's offset.
TEST(ModeEntry3, DescriptorList) {
  setup_bench();
  for (int player : {1, 2}) {
    const uint32_t routine = player == 1 ? 0x00AE7A : 0x00AE90;
    for (uint32_t list : {0u, kDescriptors}) {
      gb_reset();
      auto setup = [&] {
        view(player, 0, 0x1234);
        gb_ram32(gram::track_part_list_ptr, list);
      };
      setup();
      watch_next();
      ASSERT_EQ(gb_call(routine, GB_TRANSLATED), 0);
      if (list == 0) {
        EXPECT_EQ(s_seen.target, 0u);
        EXPECT_EQ(r16(gram::mask_band_line), 0x1111);
        EXPECT_EQ(r16(player == 1 ? gram::view_window_mark : gram::view_window_mark_p2), 0x1111);
        EXPECT_EQ(g_cpu.A[1], 0u);
        EXPECT_EQ(gb_cycles(), 56u);
        EXPECT_EQ(gb_insns(), 4u + 1);
      } else {
        EXPECT_EQ(s_seen.target, 0x00AEA6u);
        EXPECT_EQ(s_seen.a1, kDescriptors);
        EXPECT_EQ(uint16_t(s_seen.d[3]), player == 1 ? 0x00C6 : 0x005E);
        EXPECT_EQ(r16(gram::mask_band_line), 0x0000);
        EXPECT_EQ(gb_cycles(), 92u + (player == 1 ? 134 : 112));  // the double charges nothing
      }
      EXPECT_EQ(gb_differential(routine, setup), "") << list << " player " << player;
    }
  }
}

}  // namespace
