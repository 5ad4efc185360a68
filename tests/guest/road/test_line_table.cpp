// The line-table pass into the line buffer: the offset cases at their
// boundaries, the row lookup and the plane B word, the lines written (F to
// the end of the view, none when F is the view height), the charges with
// register runs taken whole or one by one; and the translation against its
// listing.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "road_fixture.h"

namespace {

using namespace road_fixture;

constexpr uint32_t kScan = gram::scanline_table1;  // the ScanlineTable being built
constexpr uint32_t kRows = kRoad + 0x1802;         // ROM: the row table and the data after it

uint16_t row_word(uint32_t i) { return uint16_t(0x0300 + 7 * i); }

struct Pass {
  int player = 0;
  uint16_t vh = 200;
  uint16_t top = 0;      // F
  uint16_t lateral = 0;  // PlayerRecord +128
  std::vector<std::array<uint16_t, 2>> words;  // from line F on: word 0, word 1 (the rest: a pattern)
};

uint32_t rec(int player, uint32_t line) { return record_at(player, line); }
uint32_t buf(int player, uint32_t line) { return gram::view_line_buffers + 4 * ((player ? 111 : 8) + line); }
uint32_t scan_word(int player, uint32_t line) { return kScan + 8 * ((player ? 110 : 7) + line) + 2; }

void pass_memory(const Pass& p) {
  gb_ram16(gram::view_height, p.vh);
  gb_ram32(gram::road_row_table_ptr, kRows);
  gb_ram32(gram::scanline_table_ptr, kScan);
  for (uint32_t i = 0; i < 4096; i++) gb_rom16(kRows + 2 * i, row_word(i));
  for (uint32_t a = gram::road_line_records; a < gram::road_line_list; a += 2) gb_ram16(a, uint16_t(0x0123 + (a & 0x3FF)));
  for (uint32_t a = gram::view_line_buffers; a < gram::view_line_buffers + 0x400; a += 2) gb_ram16(a, 0x5555);
  for (uint32_t a = kScan; a < kScan + 0x6A0; a += 2) gb_ram16(a, 0x6666);
  for (size_t k = 0; k < p.words.size(); k++) {
    gb_ram16(rec(p.player, p.top + uint32_t(k)), p.words[k][0]);
    gb_ram16(rec(p.player, p.top + uint32_t(k)) + 2, p.words[k][1]);
  }
  const uint32_t r = p.player ? gram::player2_record : gram::player1_record;
  gb_ram16(r + gram::pr_top_line, p.top);
  gb_ram16(r + gram::pr_view_lateral, p.lateral);
}

uint32_t entry(int player) { return player ? 0x008726 : 0x008708; }

// The view's last line alone, its record words given.
struct OffsetCase {
  const char* what;
  uint16_t word0, word1, lateral;
  uint16_t stored, scroll;
  bool row_kept;
  uint32_t line_cycles;
};

TEST(RoadLineTable, OffsetsAtTheirBoundaries) {
  setup_bench();
  // word 1 = $2000 makes the offset -(word 0 + 2 x lateral); its row index is $200.
  const OffsetCase cases[] = {
      {"offset $15F keeps the row", uint16_t(-0x15F), 0x2000, 0, 0x015F, 0x01DF, true, 254},
      {"offset $160 scrolls $160 with row 0", uint16_t(-0x160), 0x2000, 0, 0x0160, 0x0160, false, 280},
      {"offset -$15F", 0x015F, 0x2000, 0, uint16_t(-0x15F), 0xFF21, true, 262},
      {"offset -$160 stores offset - $80", 0x0160, 0x2000, 0, uint16_t(-0x1E0), 0x0160, false, 288},
      {"offset $8000 is in range", 0x8000, 0x2000, 0, 0x8000, 0x8080, true, 262},
      {"twice the lateral copy is added", 0x0010, 0x2000, 0xFFF0, 0x0010, 0x0090, true, 254},
      {"a negative scale word multiplies signed", 0x0010, 0xE000, 0, 0x0010, 0x0090, true, 254},
      {"offset 0", 0x0000, 0x0150, 0x0000, 0x0000, 0x0080, true, 254},
  };
  for (int player : {0, 1})
    for (const OffsetCase& c : cases) {
      const std::string where = std::string(c.what) + " player " + std::to_string(player + 1);
      Pass p;
      p.player = player;
      p.vh = player ? 96 : 200;
      p.top = uint16_t(p.vh - 1);
      p.lateral = c.lateral;
      p.words = {{c.word0, c.word1}};
      gb_reset();
      machine();
      pass_memory(p);
      ASSERT_EQ(gb_call(entry(player), GB_TRANSLATED), 0) << where;
      const uint32_t line = p.vh - 1u;
      EXPECT_EQ(r16(rec(player, line)), c.stored) << where;
      EXPECT_EQ(r16(rec(player, line) + 2), c.word1) << where;
      EXPECT_EQ(r16(buf(player, line)), c.scroll) << where;
      EXPECT_EQ(r16(buf(player, line) + 2), c.scroll) << where;
      const uint16_t screen = uint16_t((player ? 111 : 8) + line);
      const uint16_t row = c.row_kept ? row_word(c.word1 >> 4) : 0;
      EXPECT_EQ(r16(scan_word(player, line)), uint16_t(row - screen)) << where;
      EXPECT_EQ(r16(gram::road_first_row), c.word1 >> 4) << where;
      EXPECT_EQ(gb_cycles(), (player ? 76u : 82u) + 146 + c.line_cycles + 24) << where;
      // Nothing else: the line above, the next line's buffer and entry.
      EXPECT_EQ(r16(buf(player, line - 1)), 0x5555) << where;
      EXPECT_EQ(r16(buf(player, line + 1)), 0x5555) << where;
      EXPECT_EQ(r16(scan_word(player, line - 1)), 0x6666) << where;
      EXPECT_EQ(r16(scan_word(player, line + 1)), 0x6666) << where;
      EXPECT_EQ(g_cpu.D[2] & 0xFFFF, 0x00FFu) << where;
      EXPECT_EQ(g_cpu.D[7] & 0xFFFF, 0xFFFFu) << where;
    }
}

// F = 0 writes the whole view; F = view height writes nothing but the first
// row (the count of 0 skips the loop: set-up and exit only).
TEST(RoadLineTable, LinesFromTheTopLineToTheEndOfTheView) {
  setup_bench();
  for (int player : {0, 1})
    for (uint16_t top : {uint16_t(0), uint16_t(37), uint16_t(player ? 96 : 200)}) {
      Pass p;
      p.player = player;
      p.vh = player ? 96 : 200;
      p.top = top;
      for (uint32_t k = top; k < p.vh; k++) p.words.push_back({uint16_t(-int(0x20 + k)), uint16_t(0x0400 + 0x10 * k)});
      const std::string where = "player " + std::to_string(player + 1) + " F " + std::to_string(top);
      for (bool refuse : {false, true}) {
        gb_reset();
        machine();
        pass_memory(p);
        if (top == p.vh) gb_ram16(rec(player, top) + 2, 0x0AB0);
        if (refuse) gb_refuse_spans();
        const uint64_t insns = gb_insns();
        ASSERT_EQ(gb_call(entry(player), GB_TRANSLATED), 0) << where;
        gb_allow_spans();
        const uint32_t lines = p.vh - top;
        EXPECT_EQ(gb_cycles(), (player ? 76u : 82u) + 146 + 254 * lines + 24) << where << " refuse " << refuse;
        // The call, the entry, the set-up, 26 instructions a line, the exit,
        // register runs taken whole or not.
        EXPECT_EQ(gb_insns() - insns, 1 + (player ? 8u : 9u) + 19 + 26 * lines + 2) << where << " refuse " << refuse;
        EXPECT_EQ(r16(gram::road_first_row), top == p.vh ? 0x00AB : (0x0400 + 0x10 * top) >> 4) << where;
        for (uint32_t line = 0; line < 256; line++) {
          const bool written = line >= top && line < p.vh;
          if (line < p.vh + 8u) {
            EXPECT_EQ(r16(buf(player, line)) != 0x5555, written) << where << " line " << line;
          }
          if (!written) continue;
          const uint16_t w1 = uint16_t(0x0400 + 0x10 * line);
          const int16_t offset = int16_t((int32_t(w1) * int32_t(0x20 + line)) >> 13);  // in range, not negative
          EXPECT_EQ(r16(rec(player, line)), uint16_t(offset)) << where << " line " << line;
          EXPECT_EQ(r16(buf(player, line)), uint16_t(offset + 0x80)) << where << " line " << line;
          const uint16_t screen = uint16_t((player ? 111 : 8) + line);
          EXPECT_EQ(r16(scan_word(player, line)), uint16_t(row_word(w1 >> 4) - screen)) << where << " line " << line;
        }
      }
    }
}

TEST(RoadLineTable, MatchesTheListing) {
  setup_bench();
  std::mt19937 rng(14103);
  for (int round = 0; round < 40; round++) {
    Pass p;
    p.player = round % 2;
    p.vh = p.player || round % 3 == 0 ? 96 : 200;
    p.top = uint16_t(rng() % p.vh);  // F = view height stays out: the listing's loop would run 65,536 times
    p.lateral = uint16_t(rng() % 0x400 - 0x200);
    for (uint32_t k = p.top; k < p.vh; k++) p.words.push_back({uint16_t(rng()), uint16_t(rng())});
    const std::string where = "round " + std::to_string(round);
    EXPECT_EQ(gb_differential(entry(p.player),
                              [&] {
                                machine(uint32_t(round));
                                pass_memory(p);
                              }),
              "")
        << where;
    if (HasFailure()) break;
  }
}

}  // namespace
