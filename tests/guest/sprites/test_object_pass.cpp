// Object passes and actor requests: the kind from the object word, one
// track-object lookup for $81nn and $86nn (any index), the mode, parameter and
// shifted D1 the builder receives, no request for a negative table word (the
// cursor $FFFF reading the word before the table); the actor requests' kind
// tests in order with the +722 bits, +738 colour words, draw request and
// split line, and the tail leaving the caller's return address for the
// builder; the descriptor requests. Charges as stated, with spans allowed
// and refused; each case also against the reference listing on the
// interpreter.
#include <gtest/gtest.h>

#include "request_fixture.h"

namespace {

using namespace request_fixture;

constexpr uint32_t kObjects = gram::track_object_table;

// The object pass's view: object word, cursor, the table word at the cursor,
// and two track objects (index 5 and index 255, far past track_object_count).
void object_view(uint16_t object_word, uint16_t cursor, uint16_t table_word) {
  requests();
  gb_ram16(gram::view_object_word, object_word);
  gb_ram16(gram::view_strip_dist, cursor);
  gb_ram16(gram::view_strip_frac, 0x0A2C);
  gb_ram32(gram::road_sub_c_ptr, kObjectTable);
  for (uint32_t i = 0; i < 0x100; i++) gb_ram16(kObjectTable + 2 * i, uint16_t(0x0100 + i));
  gb_ram16(kObjectTable + 2 * uint32_t(int32_t(int16_t(cursor))), table_word);
  gb_ram16(gram::track_object_count, 1);
  gb_ram8(kObjects + 16 * 5, 0x93);
  gb_ram16(kObjects + 16 * 5 + 2, 0x1234);
  gb_ram8(kObjects + 16 * 255, 0x21);
  gb_ram16(kObjects + 16 * 255 + 2, 0x4321);
  gb_ram16(gram::view_object_param, 0xEEEE);
}

TEST(ObjectPass, KindLookupAndTheBuildersRegisters) {
  setup_bench();
  struct Case {
    uint16_t word;
    uint32_t lookups;
    uint16_t param, mode, d4, d1;
  };
  const Case cases[] = {
      {0x8105, 1, 0x8193, 2, 0x1234, 0xF260},  // byte +0 $93, sign-extended and << 5
      {0x86FF, 1, 0x8621, 2, 0x4321, 0x0420},  // record 255: the count is not consulted
      {0x8605, 1, 0x8693, 2, 0x1234, 0xF260},
      {0x1280, 0, 0x1280, 5, 0x0000, 0xF800},  // low byte $80 << 4
      {0x857F, 0, 0x857F, 5, 0x0000, 0x07F0},
      {0x0005, 0, 0x0005, 5, 0x0000, 0x0050},
      {0xF801, 0, 0xF801, 5, 0x0000, 0x0010},  // a band kind: its request runs too
  };
  for (int player : {1, 2}) {
    const uint32_t pass = player == 1 ? 0x00A43C : 0x00A492;
    for (const Case& c : cases) {
      for (bool refused : {false, true}) {
        gb_reset();
        auto setup = [&] { object_view(c.word, 0x0011, 0x0345); };
        setup();
        if (refused) gb_refuse_spans();
        ASSERT_EQ(gb_call(pass, GB_TRANSLATED), 0) << std::hex << c.word;
        gb_allow_spans();
        const uint16_t kind = uint16_t(c.word >> 8);
        EXPECT_EQ(gb_entry_count(0x00A41C), c.lookups) << std::hex << c.word;
        EXPECT_EQ(r16(gram::actor_kind), kind) << std::hex << c.word;
        EXPECT_EQ(r16(gram::actor_height_shift), c.mode) << std::hex << c.word;
        EXPECT_EQ(r16(gram::view_object_param), c.param) << std::hex << c.word;
        const Received r = received();
        EXPECT_EQ(r.count, 1u) << std::hex << c.word;
        EXPECT_EQ(uint16_t(r.d[0]), 0x0011);            // the cursor
        EXPECT_EQ(uint16_t(r.d[1]), c.d1) << std::hex << c.word;
        EXPECT_EQ(uint16_t(r.d[2]), 0x0A2C);            // view_actor_arg
        EXPECT_EQ(uint16_t(r.d[4]), c.d4) << std::hex << c.word;
        EXPECT_EQ(uint16_t(r.d[5]), c.mode) << std::hex << c.word;
        EXPECT_EQ(uint16_t(r.d[6]), uint16_t(4 * kind)) << std::hex << c.word;
        EXPECT_EQ(uint16_t(r.d[7]), 0x0345);            // the table word
        EXPECT_EQ(r.a0, kObjectTable);
        EXPECT_EQ(r.a1, kPartRecords + 0x10 * kind) << std::hex << c.word;
        // The request's caller's return address is what the builder returns to.
        EXPECT_EQ(r.ret, player == 1 ? 0x00A490u : 0x00A4E6u);
        EXPECT_EQ(r.a7, kSp - 8);
        EXPECT_EQ(g_cpu.A[7], kSp);
        if (!refused) {
          EXPECT_EQ(gb_differential(pass, setup), "") << std::hex << c.word << " player " << player;
        }
      }
    }
  }
}

// A negative table word: no request, the kind, mode and parameter written all
// the same; the cursor $FFFF reads the word before the table.
TEST(ObjectPass, NegativeTableWordMakesNoRequest) {
  setup_bench();
  struct Case {
    uint16_t word, cursor;
    uint32_t cycles;
  };
  const Case cases[] = {
      {0x1234, 0x0003, 232},
      {0x8105, 0x0003, 348},
      {0x1234, 0xFFFF, 232},
  };
  for (const Case& c : cases) {
    for (bool refused : {false, true}) {
      gb_reset();
      auto setup = [&] {
        object_view(c.word, c.cursor, 0x0345);
        gb_ram16(kObjectTable + 2 * uint32_t(int32_t(int16_t(c.cursor))), 0x8000);
      };
      setup();
      if (refused) gb_refuse_spans();
      ASSERT_EQ(gb_call(0x00A43C, GB_TRANSLATED), 0);
      gb_allow_spans();
      EXPECT_EQ(received().count, 0u) << std::hex << c.word;
      EXPECT_EQ(r16(gram::actor_kind), uint16_t(c.word >> 8));
      EXPECT_EQ(r16(gram::actor_height_shift), c.word == 0x8105 ? 2 : 5);
      EXPECT_EQ(r16(gram::view_object_param), c.word == 0x8105 ? 0x8193 : c.word);
      EXPECT_EQ(r16(gram::view_tile_select), 0x0000);  // no request ran
      EXPECT_EQ(uint16_t(g_cpu.D[7]), 0x8000);
      EXPECT_EQ(uint16_t(g_cpu.D[6]), uint16_t(2 * c.cursor));
      EXPECT_EQ(gb_cycles(), c.cycles) << std::hex << c.word;
      if (!refused) {
        EXPECT_EQ(gb_differential(0x00A43C, setup), "") << std::hex << c.word;
        EXPECT_EQ(gb_differential(0x00A492, setup), "") << std::hex << c.word;
      }
    }
  }
  // The word before the table decides for the cursor $FFFF: positive, a request.
  gb_reset();
  object_view(0x1234, 0xFFFF, 0x0345);
  gb_ram16(kObjectTable - 2, 0x0077);
  ASSERT_EQ(gb_call(0x00A43C, GB_TRANSLATED), 0);
  EXPECT_EQ(received().count, 1u);
  EXPECT_EQ(uint16_t(received().d[7]), 0x0077);
}

// The lookup alone: D1's upper 24 bits kept, all five condition codes clear.
TEST(ObjectPass, Lookup) {
  setup_bench();
  for (uint32_t d1 : {0xABCDEF05u, 0x000012FFu}) {
    gb_reset();
    auto setup = [&] {
      object_view(0, 0, 0);
      g_cpu.D[1] = d1;
      g_cpu.SR = 0x271F;
    };
    setup();
    ASSERT_EQ(gb_call(0x00A41C, GB_TRANSLATED), 0);
    const uint32_t index = d1 & 0xFF;
    EXPECT_EQ(g_cpu.A[0], kObjects + 16 * index);
    EXPECT_EQ(g_cpu.D[1], (d1 & 0xFFFFFF00u) | (index == 5 ? 0x93u : 0x21u));
    EXPECT_EQ(uint16_t(g_cpu.D[4]), index == 5 ? 0x1234 : 0x4321);
    EXPECT_EQ(uint16_t(g_cpu.D[5]), 2);
    EXPECT_EQ(uint16_t(g_cpu.D[7]), 5);
    EXPECT_EQ(g_cpu.SR & 0x1F, 0);
    EXPECT_EQ(gb_cycles(), 98u);
    EXPECT_EQ(gb_insns(), 10u + 1);  // and the bench's call
    EXPECT_EQ(gb_differential(0x00A41C, setup), "");
  }
}

// Actor requests by kind: the tests in the order $F8 $F9 $FC $FD $8A, the
// kind re-read for each.
TEST(ActorRequest, Kinds) {
  setup_bench();
  struct Case {
    uint16_t kind;
    uint32_t cycles1, cycles2;
    uint8_t bit;        // 0: +722 untouched
    uint16_t colour;    // +738
    bool split;         // actor_split_line := +156
  };
  const Case cases[] = {
      {0x00F8, 326, 326, 2, 0x0888, true}, {0x00F9, 352, 352, 2, 0x0000, true},
      {0x00FC, 378, 378, 2, 0x0888, true}, {0x00FD, 404, 394, 2, 0x0000, true},
      {0x008A, 476, 476, 1, 0xC024, false},  // colour table word (cursor $0123 >> 3)
      {0x0081, 260, 260, 0, 0xBEEF, false},  {0x00FE, 260, 260, 0, 0xBEEF, false},
      {0x018A, 260, 260, 0, 0xBEEF, false},  // a 16-bit compare
  };
  for (int player : {1, 2}) {
    const uint32_t routine = player == 1 ? 0x00B04C : 0x00B1B2;
    const uint32_t p = player == 1 ? kP1 : kP2, other = player == 1 ? kP2 : kP1;
    const uint16_t tag = player == 1 ? 0x1000 : 0x2000;
    for (const Case& c : cases) {
      for (bool refused : {false, true}) {
        gb_reset();
        auto setup = [&] {
          requests();
          gb_ram16(gram::actor_kind, c.kind);
          gb_ram16(gram::view_strip_dist, 0x0123);
        };
        setup();
        const uint32_t d3 = g_cpu.D[3];
        if (refused) gb_refuse_spans();
        ASSERT_EQ(gb_call(routine, GB_TRANSLATED), 0) << std::hex << c.kind;
        gb_allow_spans();
        const Received r = received();
        EXPECT_EQ(r.count, 1u);
        EXPECT_EQ(r.a1, r32(gram::actor_part_slots + 4 * c.kind)) << std::hex << c.kind;
        EXPECT_EQ(uint16_t(r.d[6]), uint16_t(4 * c.kind));
        EXPECT_EQ(r.ret, kGbSentinel);  // the request's caller's return address
        EXPECT_EQ(r.a7, kSp - 4);
        EXPECT_EQ(g_cpu.A[7], kSp);
        EXPECT_EQ(r16(gram::actor_line_count), uint16_t(tag + 0x114));
        EXPECT_EQ(r16(gram::actor_viewer_lateral), uint16_t(tag + 0x128));
        EXPECT_EQ(r32(gram::actor_request_long), 0x01240000u + tag);
        EXPECT_EQ(r16(gram::view_tile_select), 0xFFFF);
        EXPECT_EQ(r8(p + gram::pr_view_flags), uint8_t(0x40 | c.bit)) << std::hex << c.kind;
        EXPECT_EQ(r8(p + gram::pr_view_flags + 1), 0x5A);
        EXPECT_EQ(r16(p + gram::pr_colour), c.colour) << std::hex << c.kind;
        EXPECT_EQ(r8(other + gram::pr_view_flags), 0x40);
        EXPECT_EQ(r16(other + gram::pr_colour), 0xBEEF);
        if (c.bit) {
          EXPECT_EQ(r32(gram::actor_draw_request), kScanTable + (player == 1 ? 0x38 : 0x370));
          EXPECT_EQ(r32(gram::actor_draw_request + 4), player == 1 ? 0xFF386Au : 0xFF3A06u);
          EXPECT_EQ(r16(gram::actor_draw_request + 8), player == 1 ? 8 : 0x6F);
        } else {
          EXPECT_EQ(r32(gram::actor_draw_request), 0xD1D1D1D1u);
          EXPECT_EQ(r32(gram::actor_draw_request + 4), 0xD2D2D2D2u);
          EXPECT_EQ(r16(gram::actor_draw_request + 8), 0xD3D3);
        }
        EXPECT_EQ(r16(gram::actor_split_line), c.split ? uint16_t(tag + 0x156) : 0x5A5A) << std::hex << c.kind;
        EXPECT_EQ(r.d[3], c.kind == 0x8A ? (d3 & 0xFFFF0000u) | 0x0048 : d3);
        const uint32_t own = player == 1 ? c.cycles1 : c.cycles2;
        EXPECT_EQ(gb_cycles(), own + kRecorderCycles) << std::hex << c.kind << " player " << player;
        if (!refused) {
          EXPECT_EQ(gb_differential(routine, setup), "") << std::hex << c.kind << " player " << player;
        }
      }
    }
  }
}

// Descriptor requests: the record view_tile_select AND 3 of the list, D4.w =
// actor_base_word, actor_kind cleared, mode 5; nothing of an actor request's.
TEST(DescriptorRequest, RecordOfTheSelect) {
  setup_bench();
  struct Case {
    uint32_t list;
    uint16_t select;
  };
  const Case cases[] = {{kDescriptors, 0}, {kDescriptors, 1}, {kDescriptors, 0xFFFE}, {kDescriptors, 0xFFFF},
                        {0, 2}};
  for (int player : {1, 2}) {
    const uint32_t routine = player == 1 ? 0x00AFC2 : 0x00B008;
    const uint16_t tag = player == 1 ? 0x1000 : 0x2000;
    for (const Case& c : cases) {
      gb_reset();
      auto setup = [&] {
        requests();
        gb_ram32(gram::track_part_list_ptr, c.list);
        gb_ram16(gram::view_tile_select, c.select);
        gb_ram16(gram::actor_base_word, 0x3F00);
      };
      setup();
      const uint32_t a2 = g_cpu.A[2], d4 = g_cpu.D[4];
      ASSERT_EQ(gb_call(routine, GB_TRANSLATED), 0);
      EXPECT_EQ(r16(gram::actor_line_count), uint16_t(tag + 0x114));
      EXPECT_EQ(r32(gram::actor_request_long), 0x01240000u + tag);
      const uint32_t kept_a2 = player == 1 ? 0 : a2;
      const Received r = received();
      if (c.list == 0) {
        EXPECT_EQ(r.count, 0u);
        EXPECT_EQ(r16(gram::actor_kind), 0x7777);
        EXPECT_EQ(g_cpu.A[2], kept_a2);
        EXPECT_EQ(gb_cycles(), player == 1 ? 132u : 124u);
      } else {
        EXPECT_EQ(r.count, 1u);
        EXPECT_EQ(r.a1, c.list + 10 * (c.select & 3)) << std::hex << c.select;
        EXPECT_EQ(r.d[4], (d4 & 0xFFFF0000u) | 0x3F00);
        EXPECT_EQ(r.a2, kept_a2);
        EXPECT_EQ(r.ret, kGbSentinel);
        EXPECT_EQ(r16(gram::actor_kind), 0x0000);
        EXPECT_EQ(r16(gram::actor_height_shift), 5);
        EXPECT_EQ(gb_cycles(), (player == 1 ? 222u : 214u) + kRecorderCycles);
      }
      EXPECT_EQ(r16(gram::view_tile_select), c.select);
      EXPECT_EQ(r32(gram::actor_draw_request), 0xD1D1D1D1u);
      EXPECT_EQ(r16(gram::actor_split_line), 0x5A5A);
      EXPECT_EQ(r8(kP1 + gram::pr_view_flags), 0x40);
      EXPECT_EQ(r16(kP2 + gram::pr_colour), 0xBEEF);
      EXPECT_EQ(gb_differential(routine, setup), "") << std::hex << c.select << " player " << player;
    }
  }
}

}  // namespace
