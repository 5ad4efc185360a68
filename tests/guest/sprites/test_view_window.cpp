// View tile window drivers: the event split and the gate word, the select
// test's descriptor request, the sprite window (pattern block by PlayerRecord
// +54, the upload's DMA source only for a new frame code, the registers
// handed to func_00A796, player 2's dirty byte), and the mode choice in its
// order with the cumulative charges the drivers state; each case also
// against the reference listing on the interpreter.
#include <gtest/gtest.h>

#include "request_fixture.h"

namespace {

using namespace request_fixture;

constexpr uint32_t kBlockTable = 0x00A854;
constexpr uint32_t kBlocks = 0x0E3064;

struct Event {
  uint16_t word = 0x0000;
  uint16_t pos = 0x0021, frac = 0x0F0F, arg = 0x0A0A;
  uint16_t gate = 0x0123;  // the view event table's word at the position
  uint16_t block = 0x0300; // PlayerRecord +54
  uint16_t two_player = 0;
  uint16_t last_code = 0xFFFF;
  uint16_t status = 0, flags = 0, start_state = 0, seq_b = 0, seq_a = 0;  // +26, +722, race_start_state, +728, +730
  uint32_t list = kDescriptors;
};

// Pattern block n: frame code $0100 + n - $20 as stored, offset $400 n - $2000 (signed).
uint16_t block_code(uint32_t n) { return uint16_t(0x0100 + n); }
uint32_t block_address(uint32_t n) { return kBlocks + 0x400 * n - 0x2000; }

void event_setup(int player, const Event& e) {
  requests();
  windows();
  const uint32_t p = player == 1 ? kP1 : kP2;
  gb_ram16(gram::view_player_select, e.word);
  gb_ram16(gram::view_player_dist, e.pos);
  gb_ram16(gram::view_player_frac, e.frac);
  gb_ram16(gram::view_player_lateral, e.arg);
  gb_ram32(gram::road_sub_d_ptr, kEventTable);
  gb_ram16(kEventTable + 2 * e.pos, e.gate);
  for (uint32_t n = 0; n < 16; n++) {
    gb_rom16(kBlockTable + 4 * n, uint16_t(block_code(n) - 0x20));
    gb_rom16(kBlockTable + 4 * n + 2, uint16_t(0x400 * n - 0x2000));
  }
  gb_ram16(p + gram::pr_vertical_speed, e.block);
  gb_ram16(gram::two_player_flag, e.two_player);
  gb_ram16(gram::last_view_frame_code, player == 1 ? e.last_code : 0x7777);
  gb_ram16(gram::last_view_frame_code_p2, player == 2 ? e.last_code : 0x7777);
  gb_ram16(gram::view_frame_code, 0xEEEE);
  for (uint32_t a : {gram::view_window_pattern_dma, gram::view_window_pattern_dma_p2, gram::view_pattern_request,
                     gram::view_pattern_request_p2})
    for (uint32_t i = 0; i < 6; i += 2) gb_ram16(a + i, 0xCCCC);
  gb_ram16(p + gram::pr_status, e.status);
  gb_ram16(p + gram::pr_view_flags, e.flags);
  gb_ram8(gram::race_start_state, uint8_t(e.start_state));
  gb_ram16(p + gram::pr_sequence_b, e.seq_b);
  gb_ram16(p + gram::pr_sequence_a, e.seq_a);
  gb_ram32(gram::track_part_list_ptr, e.list);
}

uint32_t driver(int player) { return player == 1 ? 0x00A544 : 0x00A670; }

// The window sprite entries, watched: the registers and cycles at the call.
struct Seen {
  uint32_t d0, d1, d2, d6, d7, a0, a1;
  uint32_t cycles_in, cycles_own;
  int calls;
};
Seen s_seen;
void window_watch() {
  s_seen = {g_cpu.D[0], g_cpu.D[1], g_cpu.D[2], g_cpu.D[6], g_cpu.D[7], g_cpu.A[0], g_cpu.A[1],
            gb_cycles(), 0, s_seen.calls + 1};
  func_00A796();
  s_seen.cycles_own = gb_cycles() - s_seen.cycles_in;
}

// The split words: what every run writes first.
void expect_split(const Event& e) {
  EXPECT_EQ(r16(gram::actor_column_bias), uint16_t(int8_t(e.word & 0xFF)) & 0xFFFC) << std::hex << e.word;
  EXPECT_EQ(r16(gram::view_tile_select), e.word & 3) << std::hex << e.word;
  EXPECT_EQ(r16(gram::actor_base_word), e.word & 0xFF00) << std::hex << e.word;
  EXPECT_EQ(r16(gram::view_car_dist_copy), e.pos);
}

TEST(WindowDriver, NegativeGateWordWritesOnlyTheSplitWords) {
  setup_bench();
  for (int player : {1, 2}) {
    for (uint16_t word : {uint16_t(0x8F5B), uint16_t(0x01C6), uint16_t(0x0000), uint16_t(0x0001)}) {
      for (bool refused : {false, true}) {
        gb_reset();
        Event e;
        e.word = word;
        e.gate = 0x8000;
        auto setup = [&] { event_setup(player, e); };
        setup();
        if (refused) gb_refuse_spans();
        ASSERT_EQ(gb_call(driver(player), GB_TRANSLATED), 0);
        gb_allow_spans();
        expect_split(e);
        EXPECT_EQ(received().count, 0u);
        EXPECT_EQ(r16(gram::view_window_pattern_dma), 0xCCCC);
        EXPECT_EQ(r16(gram::view_window_pattern_dma_p2), 0xCCCC);
        EXPECT_EQ(r16(gram::view_pattern_request_p2), 0xCCCC);
        EXPECT_EQ(r8(gram::view_tile_dirty), 0);
        EXPECT_EQ(uint16_t(g_cpu.D[7]), 0x8000);
        EXPECT_EQ(gb_cycles(), player == 1 ? 208u : 196u);
        if (!refused) {
          EXPECT_EQ(gb_differential(driver(player), setup), "") << std::hex << word;
        }
      }
    }
  }
}

// Select bits naming no window, or the other player's: one descriptor
// request (descriptor = the select bits), no pattern record cleared.
TEST(WindowDriver, OtherSelectBitsRequestOnly) {
  setup_bench();
  for (int player : {1, 2}) {
    for (uint16_t select : {0, 1, 2, 3}) {
      if (select == uint16_t(player - 1)) continue;
      gb_reset();
      Event e;
      e.word = uint16_t(0x4000 | select);
      auto setup = [&] { event_setup(player, e); };
      setup();
      ASSERT_EQ(gb_call(driver(player), GB_TRANSLATED), 0);
      expect_split(e);
      const Received r = received();
      EXPECT_EQ(r.count, 1u);
      EXPECT_EQ(r.a1, kDescriptors + 10 * select);
      EXPECT_EQ(uint16_t(r.d[4]), 0x4000);
      EXPECT_EQ(r.ret, player == 1 ? 0x00A666u : 0x00A78Cu);
      EXPECT_EQ(uint16_t(r.d[0]), e.pos);  // the tests before the call leave D0
      EXPECT_EQ(r16(gram::view_window_pattern_dma), 0xCCCC);
      EXPECT_EQ(r16(gram::view_window_pattern_dma_p2), 0xCCCC);
      EXPECT_EQ(r16(gram::view_pattern_request), 0xCCCC);
      EXPECT_EQ(r16(gram::view_pattern_request_p2), 0xCCCC);
      EXPECT_EQ(gb_cycles(), (player == 1 ? 248u + 222 : 240u + 214) + kRecorderCycles);
      EXPECT_EQ(gb_differential(driver(player), setup), "") << select << " player " << player;
    }
  }
}

// The sprite window: the pattern block by +54, its DMA source for a new
// frame code only, the registers of func_00A796.
TEST(WindowDriver, SpriteWindow) {
  setup_bench();
  struct Case {
    int player;
    uint8_t high;
    uint16_t block;       // +54
    uint32_t entry;       // pattern block table entry
    uint16_t two_player;
    bool same_code;
    uint16_t l;           // D1's low word
    int16_t shift;        // D1's high word - L
  };
  const Case cases[] = {
      {1, 0x01, 0x0300, 3, 0, false, 0x014E, 0},    {1, 0x03, 0x0300, 3, 1, false, 0x00E6, 0},
      {1, 0x80, 0x8000, 0, 0, false, 0x014E, 32},   {1, 0x7F, 0xFFFF, 15, 1, false, 0x00E6, -31},
      {1, 0x04, 0x0F00, 15, 0, true, 0x014E, -1},   {1, 0xFC, 0x00FF, 0, 0, true, 0x014E, 1},
      {2, 0x01, 0x0300, 3, 1, false, 0x014E, 0},    {2, 0x80, 0x0A00, 10, 0, false, 0x014E, 32},
      {2, 0x7F, 0x0500, 5, 1, true, 0x014E, -31},
  };
  for (const Case& c : cases) {
    for (bool refused : {false, true}) {
      gb_reset();
      Event e;
      e.word = uint16_t(c.high << 8 | 0x50 | (c.player - 1));
      e.block = c.block;
      e.two_player = c.two_player;
      if (c.same_code) e.last_code = block_code(c.entry);
      auto setup = [&] {
        event_setup(c.player, e);
        s_seen = {};
        gb_override(0x00A796, window_watch);
      };
      setup();
      if (refused) gb_refuse_spans();
      ASSERT_EQ(gb_call(driver(c.player), GB_TRANSLATED), 0);
      gb_allow_spans();
      const char* what = c.same_code ? "same block" : "new block";
      expect_split(e);
      ASSERT_EQ(s_seen.calls, 1) << what;
      EXPECT_EQ(s_seen.d0, 0x00E000E8u);
      EXPECT_EQ(s_seen.d1, uint32_t(uint16_t(c.l + c.shift)) << 16 | c.l) << std::hex << int(c.high);
      EXPECT_EQ(s_seen.d2, c.player == 1 ? 0x01120126u : 0x014C0160u);
      EXPECT_EQ(uint16_t(s_seen.d6), uint16_t(2 * e.pos));
      EXPECT_EQ(uint16_t(s_seen.d7), e.gate);
      EXPECT_EQ(s_seen.a0, kBlockTable);
      const uint32_t dma = c.player == 1 ? gram::view_window_pattern_dma : gram::view_window_pattern_dma_p2;
      EXPECT_EQ(r16(gram::view_frame_code), block_code(c.entry)) << what;
      EXPECT_EQ(r16(c.player == 1 ? gram::last_view_frame_code : gram::last_view_frame_code_p2),
                block_code(c.entry));
      if (c.same_code) {
        EXPECT_EQ(s_seen.a1, block_address(c.entry));
        EXPECT_EQ(r16(dma), 0x0000) << what;  // cleared, nothing requested
        EXPECT_EQ(r16(dma + 2), 0xCCCC) << what;
      } else {
        EXPECT_EQ(s_seen.a1, dma + 6);
        const uint32_t w = block_address(c.entry) >> 1;
        EXPECT_EQ(r16(dma), 0x9500 | (w & 0xFF)) << what;
        EXPECT_EQ(r16(dma + 2), 0x9600 | ((w >> 8) & 0xFF)) << what;
        EXPECT_EQ(r16(dma + 4), 0x9700 | ((w >> 16) & 0x7F)) << what;
      }
      // Player 1's request word is cleared on this path, player 2's before the test.
      EXPECT_EQ(r16(c.player == 1 ? gram::view_pattern_request : gram::view_pattern_request_p2), 0x0000);
      EXPECT_EQ(r16(c.player == 1 ? gram::view_pattern_request_p2 : gram::view_pattern_request), 0xCCCC);
      // func_00A796 clears the selected window and sets its dirty byte; player 2's driver clears its own after.
      EXPECT_EQ(r8(gram::view_tile_dirty), c.player == 1 ? 0xFF : 0x00);
      EXPECT_EQ(r8(gram::view_tile_dirty_p2), 0x00);
      EXPECT_EQ(received().count, 0u);
      uint32_t own = c.player == 1 ? (c.same_code ? 582 : 740) : (c.same_code ? 568 : 726);
      if (c.player == 1 && c.two_player) own += 8;
      EXPECT_EQ(gb_cycles() - s_seen.cycles_own, own) << what << " player " << c.player;
      if (!refused) {
        EXPECT_EQ(gb_differential(driver(c.player), setup), "") << what << " player " << c.player;
      }
    }
  }
}

// The mode choice: +722 before the status, the status before the start
// state, +728 before +730; the charges up to each exit.
uint32_t s_mode_entered, s_mode_cycles;
template <uint32_t Address>
void mode_double() {
  s_mode_entered = Address;
  s_mode_cycles = gb_cycles();
}

TEST(WindowDriver, ModeChoice) {
  setup_bench();
  struct Case {
    const char* what;
    uint16_t status, flags, start_state, seq_b, seq_a;
    uint32_t entry1, entry2, entry3;  // the mode entry taken (player 1 / player 2), 0 none
    uint32_t cycles1, cycles2;        // cycles at the entry, or the whole run's own cycles
    bool request, clear;
  };
  const Case cases[] = {
      {"+722", 2, 0x0100, 12, 1, 1, 0, 0, 0, 308, 316, true, false},  // status 2 too: plain request only
      {"status 2", 2, 0, 12, 1, 1, 0, 0, 0, 328, 336, true, true},
      {"start state 12", 0, 0, 12, 1, 1, 0, 0, 0, 360, 368, true, false},
      {"+728 and +730", 0, 0, 11, 0x0003, 0x0001, 0x00A940, 0x00A9B2, 0, 348, 356, false, false},
      {"+730", 0, 0, 0, 0, 0x8001, 0x00AB02, 0x00AB52, 0, 370, 378, false, false},
      {"entry 3", 0, 0, 0, 0, 0, 0x00AE7A, 0x00AE90, 1, 380, 378, false, false},
  };
  for (int player : {1, 2}) {
    for (const Case& c : cases) {
      gb_reset();
      Event e;
      e.word = uint16_t(0x0020 | (player - 1));
      e.status = c.status;
      e.flags = c.flags;
      e.start_state = c.start_state;
      e.seq_b = c.seq_b;
      e.seq_a = c.seq_a;
      e.pos = 0x0033;
      auto setup = [&] { event_setup(player, e); };
      setup();
      s_mode_entered = 0;
      for (uint32_t a : {0x00A940u, 0x00A9B2u, 0x00AB02u, 0x00AB52u, 0x00AE7Au, 0x00AE90u}) {
        static constexpr GuestFn kDoubles[] = {mode_double<0x00A940>, mode_double<0x00A9B2>, mode_double<0x00AB02>,
                                               mode_double<0x00AB52>, mode_double<0x00AE7A>, mode_double<0x00AE90>};
        const int i = a == 0x00A940 ? 0 : a == 0x00A9B2 ? 1 : a == 0x00AB02 ? 2 : a == 0x00AB52 ? 3 : a == 0x00AE7A ? 4 : 5;
        gb_override(a, kDoubles[i]);
      }
      ASSERT_EQ(gb_call(driver(player), GB_TRANSLATED), 0) << c.what;
      const uint32_t entry = player == 1 ? c.entry1 : c.entry2;
      EXPECT_EQ(s_mode_entered, entry) << c.what << " player " << player;
      EXPECT_EQ(received().count, c.request ? 1u : 0u) << c.what;
      EXPECT_EQ(r8(player == 1 ? gram::view_tile_dirty : gram::view_tile_dirty_p2), c.clear ? 0xFF : 0x00) << c.what;
      // The select test's clears ran.
      EXPECT_EQ(r16(player == 1 ? gram::view_window_pattern_dma : gram::view_window_pattern_dma_p2), 0x0000);
      const uint32_t cycles = player == 1 ? c.cycles1 : c.cycles2;
      if (entry) {
        EXPECT_EQ(s_mode_cycles, cycles) << c.what << " player " << player;
        // Player 1 tails into entry 3; player 2 calls it and returns after it.
        if (c.entry3) {
          EXPECT_EQ(gb_cycles(), cycles + (player == 2 ? 18 + 16 : 0)) << c.what;
        }
        if (entry == 0x00A940 || entry == 0x00A9B2 || entry == 0x00AB02 || entry == 0x00AB52) {
          EXPECT_EQ(uint16_t(g_cpu.D[0]), entry == 0x00A940 || entry == 0x00A9B2 ? c.seq_b : c.seq_a);
          EXPECT_EQ(uint16_t(g_cpu.D[1]), e.arg);
          EXPECT_EQ(uint16_t(g_cpu.D[2]), e.frac);
          EXPECT_EQ(uint16_t(g_cpu.D[6]), 2 * e.pos);
          EXPECT_EQ(uint16_t(g_cpu.D[7]), e.gate);
          EXPECT_EQ(g_cpu.A[0], kEventTable);
        }
      } else {
        const uint32_t request = (player == 1 ? 222 : 214) + kRecorderCycles;
        const uint32_t clear = c.clear ? (player == 1 ? 714u : 732u) : 0u;  // the tile clear's own
        EXPECT_EQ(gb_cycles(), cycles + request + clear) << c.what << " player " << player;
      }
    }
  }
}

// The mode choice against the listing, the view mode entries and the
// composers they reach running on both sides.
TEST(WindowDriver, ModeChoiceAgainstTheListing) {
  setup_bench();
  struct Case {
    uint16_t status, flags, start_state, seq_b, seq_a;
    uint32_t list;
  };
  const Case cases[] = {{2, 0x0001, 0, 0, 0, kDescriptors}, {2, 0, 0, 0, 0, kDescriptors}, {0, 0, 12, 0, 0, 0},
                        {0, 0, 0, 0x0010, 0, kDescriptors}, {0, 0, 0, 0x0002, 0x0001, 0},
                        {0, 0, 0, 0, 0xFFFF, 0},            {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, kDescriptors}};
  for (int player : {1, 2}) {
    for (const Case& c : cases) {
      gb_reset();
      Event e;
      e.word = uint16_t(player - 1);
      e.status = c.status;
      e.flags = c.flags;
      e.start_state = c.start_state;
      e.seq_b = c.seq_b;
      e.seq_a = c.seq_a;
      e.list = c.list;
      auto setup = [&] { event_setup(player, e); };
      EXPECT_EQ(gb_differential(driver(player), setup), "")
          << c.status << " " << c.flags << " " << c.seq_b << " " << c.seq_a << " player " << player;
    }
  }
}

}  // namespace
