// The upper view line scroll generator: the uniform case and the four band
// placements with their lines (rows, horizontal scrolls, plane A's row $70),
// D2 advanced only where the lines are upper fill, band or all lower fill,
// the charges with register runs taken whole or one by one; and the
// translation against its listing.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "road_fixture.h"

namespace {

using namespace road_fixture;

// Checks the routine at $0085AA, which writes scan table entries and horizontal scroll words for a
// run of screen lines in either player's view. Memory is first filled with known patterns and the
// registers are loaded from one Fill, so a write outside the run shows up afterwards. One test
// states lines, registers and cycles by hand; the other draws heights and offsets and compares the
// translation with its listing. A table word holds a plane row less the screen line, so the checks
// add the line back before comparing.
constexpr uint32_t kScan = gram::scanline_table1;  // the ScanlineTable being built
constexpr uint32_t kSeg = kSegs + 16 * 3;          // the current TrackSegment record
constexpr uint16_t kBandScroll = 0x0ABC;           // D7.w

struct Fill {
  int player = 0;
  int16_t offset = 0;  // D0.w
  uint16_t height = 0;  // D6.w
  uint16_t first = 0, seventh = 0;  // word +8 of the record and of the seventh after it
};

uint16_t first_line(int player) { return player ? 0x6F : 8; }
uint32_t scan_entry(int player, uint32_t i) { return kScan + 8 * ((player ? 110 : 7) + i); }
uint32_t hscroll(int player, uint32_t i) { return gram::view_line_buffers + 4 * ((player ? 111 : 8) + i) + 2; }

void fill_memory(const Fill& f) {
  for (uint32_t a = gram::view_line_buffers; a < gram::view_line_buffers + 0x400; a += 2) gb_ram16(a, 0x5555);
  for (uint32_t a = kScan; a < kScan + 0x6A0; a += 2) gb_ram16(a, 0x6666);
  for (uint32_t r = 0; r < 16; r++)
    for (uint32_t b = 0; b < 16; b += 2) gb_ram16(kSegs + 16 * r + b, uint16_t(0x5A00 + 16 * r + b));
  // These two pokes must follow the loop, which would overwrite them. kSeg is record 3, so $78
  // past it is word +8 of record 10, the seventh after it. No pattern word equals 2, the value
  // both words must hold for the uniform path.
  gb_ram16(kSeg + 8, f.first);
  gb_ram16(kSeg + 0x78, f.seventh);
  gb_ram8(gram::road_pass_flags, 0x41);
}

// The registers as the update entries load them.
void fill_registers(const Fill& f) {
  g_cpu.A[0] = scan_entry(f.player, 0);
  g_cpu.A[1] = kSeg;
  g_cpu.A[2] = hscroll(f.player, 0);
  g_cpu.D[0] = 0x12340000u | uint16_t(f.offset);
  g_cpu.D[2] = first_line(f.player);
  // Plane A's row $70 less the first line: $68 for player 1, 1 for player 2. It falls by one a
  // line and may wrap below 0 within the word, so the marked upper half must survive.
  g_cpu.D[3] = 0x56780000u | uint16_t(0x70 - first_line(f.player));
  g_cpu.D[6] = 0x9ABC0000u | f.height;
  g_cpu.D[7] = 0xDEF00000u | kBandScroll;
}

// A run of lines: `count` lines from plane B row `row` (rising by one a line
// on band lines), with horizontal scroll $0100 (fill) or D7 (band).
struct LineRun {
  uint32_t count;
  uint16_t row;
  bool band;
};

// The cases leave fill.player at 0; the loop below sets it, since the expected lines and cycles
// are the same for both players.
struct FillCase {
  const char* what;
  Fill fill;
  std::vector<LineRun> runs;
  uint32_t d2_advance;  // lines that raise D2
  uint32_t cycles;
  bool flag;  // bit 2 of road_pass_flags set
};

TEST(RoadUpperFill, PathsLinesAndCharges) {
  setup_bench();
  // A positive offset gives that many lower fill lines, with up to 64 band lines above them and
  // upper fill for the rest: height 90 and offset 10 give 16, 64 and 10. A band cut short starts
  // further down the plane: height 30 and offset 10 leave 20 band lines, from row $1C0 + 44 =
  // $1EC. A negative offset shortens the band instead: -16 leaves 48 lines, and these are written
  // even when the height is 20, from row $1C0 + 28 = $1DC.
  const FillCase cases[] = {
      {"uniform", {0, -0x10, 50, 2, 2}, {{50, 0x1B0, false}}, 0, 128 + 62 * 50, true},
      {"uniform of 0 lines sets only the flag", {0, 5, 0, 2, 2}, {}, 0, 106, true},
      {"uniform of one line", {0, 0, 1, 2, 2}, {{1, 0x1B0, false}}, 0, 128 + 62, true},
      {"offset -$40, one line", {0, -0x40, 1, 0, 0}, {{1, 0x1C0, false}}, 1, 26 + 76 + 74, false},
      {"offset 5, one line", {0, 5, 1, 0, 0}, {{1, 0x1B9, false}}, 1, 26 + 76 + 74, false},
      {"first word 2 only: normal path", {0, 40, 30, 2, 7}, {{30, 0x1B9, false}}, 30, 52 + 76 + 74 * 30, false},
      {"offset -$40: all upper fill", {0, -0x40, 30, 0, 2}, {{30, 0x1C0, false}}, 30, 26 + 76 + 74 * 30, false},
      {"offset -$40 with 0 lines", {0, -0x50, 0, 0, 0}, {}, 0, 26 + 66, false},
      {"offset -$10, 100 lines", {0, -0x10, 100, 0, 0}, {{52, 0x1C0, false}, {48, 0x1C0, true}}, 100,
       26 + 96 + 74 * 52 + 58 * 48, false},
      {"offset -$10, 20 lines: band past the region", {0, -0x10, 20, 0, 0}, {{48, 0x1DC, true}}, 48, 26 + 106 + 58 * 48,
       false},
      {"offset -$3F, 0 lines: one band line", {0, -0x3F, 0, 0, 0}, {{1, 0x1C1, true}}, 1, 26 + 106 + 58, false},
      {"offset 0, 100 lines", {0, 0, 100, 0, 0}, {{36, 0x1C0, false}, {64, 0x1C0, true}}, 100,
       26 + 134 + 58 * 64 + 12 + 74 * 36, false},
      {"offset 10, 30 lines", {0, 10, 30, 0, 0}, {{20, 0x1EC, true}, {10, 0x1B9, false}}, 20,
       26 + 134 + 58 * 20 + 16 + 62 * 10, false},
      {"offset 10, 90 lines", {0, 10, 90, 0, 0}, {{16, 0x1C0, false}, {64, 0x1C0, true}, {10, 0x1B9, false}}, 80,
       26 + 134 + 58 * 64 + 12 + 74 * 16 + 16 + 62 * 10, false},
      {"offset equal to the height: all lower fill", {0, 30, 30, 0, 0}, {{30, 0x1B9, false}}, 30, 26 + 76 + 74 * 30,
       false},
      {"offset 0 with 0 lines", {0, 0, 0, 0, 0}, {}, 0, 26 + 66, false},
  };
  for (int player : {0, 1})
    for (const FillCase& c : cases)
      for (bool refuse : {false, true}) {
        Fill f = c.fill;
        f.player = player;
        const std::string where = std::string(c.what) + " player " + std::to_string(player + 1) + " refuse " +
                                  std::to_string(refuse);
        gb_reset();
        machine();
        fill_memory(f);
        fill_registers(f);
        // The expected cycles do not depend on this switch, so a change to how the work is split
        // must keep the same total.
        if (refuse) gb_refuse_spans();
        ASSERT_EQ(gb_call(0x0085AA, GB_TRANSLATED), 0) << where;
        gb_allow_spans();
        EXPECT_EQ(gb_cycles(), c.cycles) << where;
        uint32_t i = 0;
        for (const LineRun& r : c.runs)
          for (uint32_t k = 0; k < r.count; k++, i++) {
            const uint16_t y = uint16_t(first_line(player) + i);
            const uint16_t row = uint16_t(r.row + (r.band ? k : 0));
            // The sum is cut to a word because the stored value can be negative: line $71 needs
            // $FFFF to give row $70.
            EXPECT_EQ(uint16_t(r16(scan_entry(player, i)) + y), 0x70) << where << " line " << i;
            EXPECT_EQ(uint16_t(r16(scan_entry(player, i) + 2) + y), row) << where << " line " << i;
            EXPECT_EQ(r32(scan_entry(player, i) + 4), 0x66666666u) << where << " line " << i;
            EXPECT_EQ(r16(hscroll(player, i)), r.band ? kBandScroll : 0x0100) << where << " line " << i;
            EXPECT_EQ(r16(hscroll(player, i) - 2), 0x5555) << where << " line " << i;
          }
        // Nothing past the lines written.
        EXPECT_EQ(r16(scan_entry(player, i)), 0x6666) << where;
        EXPECT_EQ(r16(scan_entry(player, i) + 2), 0x6666) << where;
        EXPECT_EQ(r16(hscroll(player, i)), 0x5555) << where;
        // The entry before the first line must be untouched as well.
        EXPECT_EQ(r16(scan_entry(player, 0) - 8), 0x6666) << where;
        EXPECT_EQ(g_cpu.A[0], scan_entry(player, i)) << where;
        EXPECT_EQ(g_cpu.A[2], hscroll(player, i)) << where;
        // Height 30 with offset 10 writes 30 lines but raises D2 by 20: lower fill below a band
        // does not count, while lower fill alone does.
        EXPECT_EQ(g_cpu.D[2] & 0xFFFF, first_line(player) + c.d2_advance) << where;
        EXPECT_EQ(g_cpu.D[3], 0x56780000u | uint16_t(0x70 - first_line(player) - i)) << where;
        EXPECT_EQ(g_cpu.D[6], 0x9ABC0000u | f.height) << where;
        EXPECT_EQ(g_cpu.D[7], 0xDEF00000u | kBandScroll) << where;
        EXPECT_EQ(g_cpu.A[1], kSeg) << where;
        // The high byte of the word is the flag byte itself: $41 becomes $45 on the uniform path
        // and the other bits stay.
        EXPECT_EQ(r16(gram::road_pass_flags) >> 8, c.flag ? 0x45u : 0x41u) << where;
      }
}

TEST(RoadUpperFill, MatchesTheListing) {
  setup_bench();
  // A fixed seed makes the rounds repeat exactly, so a failing round number can be run again.
  std::mt19937 rng(14104);
  for (int round = 0; round < 160; round++) {
    Fill f;
    f.player = round % 2;
    const uint32_t vh = f.player ? 96 : 200;
    f.height = uint16_t(round % 11 == 0 ? 0 : rng() % (vh + 1));
    f.offset = int16_t(int(rng() % 0x180) - 0x80);
    // Rounds divisible by 15 force 2 into both words and so reach the uniform path; the others
    // reach it by chance.
    f.first = round % 5 == 0 ? 2 : uint16_t(rng() % 4);
    f.seventh = round % 3 == 0 ? 2 : uint16_t(rng() % 4);
    const bool refuse = round % 4 == 1;
    const std::string where = "round " + std::to_string(round) + " offset " + std::to_string(f.offset) + " height " +
                              std::to_string(f.height);
    EXPECT_EQ(gb_differential(0x0085AA,
                              [&] {
                                // The random values are drawn before this lambda, which only
                                // replays them, so it gives the same start state however often it
                                // runs.
                                machine(uint32_t(round));
                                fill_memory(f);
                                fill_registers(f);
                                if (refuse) gb_refuse_spans();
                              }),
              "")
        << where;
    gb_allow_spans();
    // Stops at the first failing round, so its message is not buried under later ones.
    if (HasFailure()) break;
  }
}

}  // namespace
