// Race display uploads: the race frame upload and player 2's view window
// upload against their reference listings on the interpreter (spans allowed
// and refused), and their transfers, tallies, flags and colours on
// descriptor fixtures: the control words each sends, where its DMA lands in
// VRAM, what it leaves in work RAM and registers, and what it costs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "cart_guest_race_display.h"
#include "guest/dispatch_table.h"
#include "guest/guest_ram.h"
#include "guest/race_display/race_display.h"
#include "guestbench/gb_trace.h"
#include "guestbench/guestbench.h"
#include "runtime/cpu.h"
#include "runtime/glue.h"
#include "runtime/machine.h"
#include "runtime/m68k_access.h"

namespace {

constexpr auto kTable = guest_merge_tables(kRaceDisplayDispatch);
constexpr uint32_t kSp = 0xFFFE00;
constexpr uint32_t kP1 = gram::player1_record, kP2 = gram::player2_record;
constexpr uint32_t kColour26 = gram::palette_buffer + 0x34, kColour27 = gram::palette_buffer + 0x36;
constexpr uint32_t kTally = gram::vblank_dma_tally, kTally1 = gram::vblank_dma_tally_p1,
                   kTally2 = gram::vblank_dma_tally_p2;
constexpr uint32_t kDirty1 = gram::view_tile_dirty, kDirty2 = gram::view_tile_dirty_p2;
// The four scanline tables (one word of each at the split offset matters).
constexpr uint32_t kTables[4] = {gram::scanline_table1, gram::scanline_table2, gram::scanline_table3,
                                 gram::scanline_table4};
constexpr uint32_t kSplit = 0x340;

// Where the fixture's descriptors point: 512-, 512-, 128-word sources.
constexpr uint32_t kSrcTile1 = 0xFF9000, kSrcTile2 = 0xFF9400, kSrcSized1 = 0xFF9800, kSrcSized2 = 0xFF9900,
                   kSrcAux1 = 0xFF9C00, kSrcAux2 = 0xFF9D00;

uint16_t ram16(uint32_t a) { return uint16_t(m68k_read16(a)); }
uint8_t ram8(uint32_t a) { return uint8_t(m68k_read8(a)); }
uint16_t vram16(uint32_t a) { return uint16_t(g_machine.vdp.vram[a] << 8 | g_machine.vdp.vram[a + 1]); }
// A word that tells apart every fixture word: its address mixed.
uint16_t pattern(uint32_t a) { return uint16_t((a * 0x9E37u) >> 3 ^ a); }
void fill(uint32_t from, uint32_t bytes) {
  for (uint32_t a = from; a < from + bytes; a += 2) gb_ram16(a, pattern(a));
}

// The DMA source words {$95aa, $96bb} and $97cc of a work-RAM source.
uint16_t src95(uint32_t a) { return uint16_t(0x9500 | ((a >> 1) & 0xFF)); }
uint16_t src96(uint32_t a) { return uint16_t(0x9600 | ((a >> 9) & 0xFF)); }
uint16_t src97(uint32_t a) { return uint16_t(0x9700 | ((a >> 17) & 0x7F)); }

// What a case asks for.
struct Requests {
  bool two = false;          // two_player_flag
  uint16_t sprite = 0;       // sprite_dma_request amount (0: none)
  bool tile1 = false, tile2 = false;    // view_window_pattern_dma of each player
  uint16_t sized1 = 0, sized2 = 0;      // view_pattern_request amounts (0: none)
  bool dirty1 = false, dirty2 = false;  // view_tile_dirty bytes
  bool aux1 = false, aux2 = false;      // view_block_dma of each player
  bool row1 = false, row2 = false;      // first word of each player's name row
  uint16_t colour1 = 0x0ACE, shown1 = 0x0BAD;  // player 1's +738 and +740
  uint16_t fade = 0;                    // race_fade_state
};

// Both uploads' machine: A3 and A6 as in race code, DMA enabled (register 1
// and its shadow as the race vertical handler leaves them, or the shadow
// alone for the window upload), auto-increment 2, the sources, buffers,
// tables and descriptors of `r`, and planted video memory.
void machine(const Requests& r, uint32_t seed, bool dma_on = true) {
  gb_seed_registers(seed, kSp, 0x2700);
  g_cpu.A[3] = gram::work_base;
  g_cpu.A[6] = 0xC00000;
  gb_ram16(gram::vdp_reg1_shadow, 0x8124);
  m68k_write16(0xC00004, dma_on ? 0x8134 : 0x8124);
  m68k_write16(0xC00004, 0x8F02);
  for (uint32_t a = 0; a < 0x10000; a += 2) g_machine.vdp.vram[a] = 0xEE, g_machine.vdp.vram[a + 1] = 0x77;
  g_machine.vdp.cram[26] = 0x0222;
  fill(0xFF386A, 808);
  fill(gram::view_tile_buffers, 264);
  fill(gram::view_tile_buffer_p2, 264);
  fill(0xFF9000, 0xE00);
  fill(kP1 + gram::pr_actor_name_row, 128 + 108);
  fill(kP2 + gram::pr_actor_name_row, 128 + 108);
  gb_ram16(kP1 + gram::pr_actor_name_row, r.row1 ? 0x8001 : 0);
  gb_ram16(kP2 + gram::pr_actor_name_row, r.row2 ? 0x8002 : 0);
  gb_ram16(gram::two_player_flag, r.two ? 1 : 0);
  gb_ram16(gram::race_fade_state, r.fade);
  gb_ram16(kP1 + gram::pr_colour, r.colour1);
  gb_ram16(kP1 + gram::pr_colour_shown, r.shown1);
  gb_ram16(kP2 + gram::pr_colour, 0x0468);
  gb_ram16(kP2 + gram::pr_colour_shown, 0x0DAD);
  gb_ram16(kColour26, 0x0111);
  gb_ram16(kColour27, 0x0333);
  gb_ram8(kP1 + gram::pr_patterns_sent, 0x5A);
  gb_ram8(kP2 + gram::pr_patterns_sent, 0x5B);
  // The table pointers as race set-up leaves them; the split words planted.
  gb_ram32(gram::scanline_table_ptr, kTables[1]);
  gb_ram32(gram::hint_table_ptr, kTables[0]);
  gb_ram32(gram::scanline_table3_ptr, kTables[2]);
  gb_ram32(gram::scanline_table4_ptr, kTables[3]);
  gb_ram32(gram::split_entry_offset, kSplit);
  for (uint32_t k = 0; k < 4; ++k) gb_ram16(kTables[k] + kSplit, uint16_t(0x1111 * (k + 1)));
  gb_ram16(kTally, 0x0010);
  gb_ram16(kTally1, 0x0020);
  gb_ram16(kTally2, 0x0030);
  gb_ram16(gram::dma_trigger_word, 0xDEAD);
  // The sprite table: 256 words from the race sprite list to $BE00.
  const uint32_t sl = gram::race_sprite_list;
  const uint16_t sprite[8] = {r.sprite, 0x9300, 0x9401, src95(sl), src96(sl), src97(sl), 0x7E00, 0x0082};
  for (uint32_t i = 0; i < 8; ++i) gb_ram16(gram::sprite_dma_request + 2 * i, sprite[i]);
  fill(sl, 512);
  // Pattern requests: the word, then the long of the source's other words.
  const auto tile = [](uint32_t at, bool on, uint32_t src) {
    gb_ram16(at, on ? src97(src) : 0);
    gb_ram16(at + 2, src95(src));
    gb_ram16(at + 4, src96(src));
  };
  tile(gram::view_window_pattern_dma, r.tile1, kSrcTile1);
  tile(gram::view_window_pattern_dma_p2, r.tile2, kSrcTile2);
  tile(gram::view_block_dma, r.aux1, kSrcAux1);
  tile(gram::view_block_dma2, r.aux2, kSrcAux2);
  // Sized requests: word, long, amount, long (the length: 64 words).
  const auto sized = [](uint32_t at, uint16_t amount, uint32_t src) {
    const uint16_t w[6] = {uint16_t(amount ? src97(src) : 0), src95(src), src96(src), amount, 0x9340, 0x9400};
    for (uint32_t i = 0; i < 6; ++i) gb_ram16(at + 2 * i, w[i]);
  };
  sized(gram::view_pattern_request, r.sized1, kSrcSized1);
  sized(gram::view_pattern_request_p2, r.sized2, kSrcSized2);
  gb_ram8(kDirty1, r.dirty1 ? 0x01 : 0);
  gb_ram8(kDirty2, r.dirty2 ? 0x80 : 0);
}

// The translated run's writes to the control port (as words) and its status reads.
struct PortLog {
  std::vector<uint16_t> control;
  uint32_t polls = 0;
  std::vector<uint16_t> bus;  // words written to $A11100
};

PortLog run_traced(uint32_t address) {
  gb_trace_start();
  gb_trace_window(0xC00000, 0xC0001F);
  EXPECT_EQ(gb_call(address, GB_TRANSLATED), 0);
  PortLog log;
  for (const GbTraceEntry& e : gb_trace()) {
    if (e.address == 0xC00004 && e.write) {
      if (e.size == 4) log.control.push_back(uint16_t(e.value >> 16));
      log.control.push_back(uint16_t(e.value));
    } else if (e.address == 0xC00004) {
      ++log.polls;
    } else if (e.address == 0xA11100 && e.write) {
      log.bus.push_back(uint16_t(e.value));
    }
  }
  gb_trace_stop();
  return log;
}

// The control words of one window strip of 12 words from src to plane A at dest.
void strip_words(std::vector<uint16_t>& w, uint32_t src, uint32_t dest) {
  w.insert(w.end(), {0x930C, 0x9400, src95(src), src96(src), src97(src), uint16_t(0x4000 | (dest & 0x3FFF)), 0x0083});
}

// The control words the frame upload sends for `r`, row by row.
std::vector<uint16_t> frame_words(const Requests& r) {
  std::vector<uint16_t> w = {0x9394, 0x9401, 0x9535, 0x969C, 0x977F, 0x7820, 0x0082};
  const uint32_t sl = gram::race_sprite_list;
  if (r.sprite) w.insert(w.end(), {0x9300, 0x9401, src95(sl), src96(sl), src97(sl), 0x7E00, 0x0082});
  const auto tile = [&](uint32_t src, uint16_t first, uint16_t length_lo, uint16_t length_hi) {
    w.insert(w.end(), {src97(src), src95(src), src96(src), length_lo, length_hi, first, 0x0080});
  };
  if (r.tile1) tile(kSrcTile1, 0x6240, 0x9300, 0x9402);
  if (r.tile2) tile(kSrcTile2, 0x6980, 0x9300, 0x9402);
  if (r.sized1) tile(kSrcSized1, 0x6240, 0x9340, 0x9400);
  if (r.dirty1 || r.sized1)
    for (uint32_t k = 0; k < 11; ++k)
      strip_words(w, gram::view_tile_buffers + 24 * k, (r.two ? 0xC014 : 0xC054) + 0x80 * k);
  if (r.dirty2 || r.tile2)
    for (uint32_t k = 0; k < 11; ++k) strip_words(w, gram::view_tile_buffer_p2 + 24 * k, 0xC054 + 0x80 * k);
  if (r.aux1) tile(kSrcAux1, 0x71E0, 0x9380, 0x9400);
  if (r.aux2) tile(kSrcAux2, 0x72E0, 0x9380, 0x9400);
  const auto row = [&](uint32_t record, uint16_t dest, uint16_t tiles) {
    const uint32_t src = record + gram::pr_actor_name_row;
    w.insert(w.end(), {0x9340, 0x9400, src95(src), src96(src), src97(src), dest, 0x0083});
    for (uint16_t k = 0; k < 9; ++k) w.insert(w.end(), {uint16_t(tiles + 0x20 * k), 0x0000});
  };
  if (r.row1) row(kP1, 0x4580, 0x70C0);
  if (r.row2) row(kP2, 0x4600, 0x70D0);
  if (!r.fade && r.colour1 != r.shown1) w.insert(w.end(), {0xC034, 0x0000});
  return w;
}

uint32_t transfers(const Requests& r) {
  return 1 + (r.sprite != 0) + r.tile1 + r.tile2 + (r.sized1 != 0) + 11 * (r.dirty1 || r.sized1) +
         11 * (r.dirty2 || r.tile2) + r.aux1 + r.aux2 + r.row1 + r.row2;
}

// VRAM holds `words` words of work RAM from src at dest.
void expect_vram(uint32_t dest, uint32_t src, uint32_t words, const char* what) {
  uint32_t bad = 0;
  for (uint32_t i = 0; i < words; ++i)
    if (vram16(dest + 2 * i) != pattern(src + 2 * i)) ++bad;
  EXPECT_EQ(bad, 0u) << what;
}

bool vram_planted(uint32_t dest, uint32_t words) {
  for (uint32_t i = 0; i < words; ++i)
    if (vram16(dest + 2 * i) != 0xEE77) return false;
  return true;
}

class RaceUploads : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(gb_setup_cart(kCart_guest_race_display_path, kTable.data(), kTable.size())); }
  void TearDown() override { gb_allow_spans(); }
};

// ---------------------------------------------------------------- race frame upload

// Cases that between them reach every row, both race modes and every colour path.
std::vector<Requests> frame_cases() {
  std::vector<Requests> v;
  v.push_back({});
  v.push_back({.two = true});
  v.push_back({.two = true, .sprite = 0x0280, .tile1 = true, .tile2 = true, .aux1 = true, .aux2 = true});
  v.push_back({.sized1 = 0x0123, .row1 = true, .row2 = true, .colour1 = 0x0BAD});
  v.push_back({.two = true, .dirty1 = true, .dirty2 = true, .colour1 = 0x0BAD});
  v.push_back({.dirty1 = true, .fade = 1});
  v.push_back({.two = true, .sprite = 1, .tile1 = true, .tile2 = true, .sized1 = 0xFFFF, .dirty1 = true,
               .dirty2 = true, .aux1 = true, .aux2 = true, .row1 = true, .row2 = true, .fade = 0xFFFF});
  return v;
}

TEST_F(RaceUploads, FrameUploadAgreesWithItsListing) {
  uint32_t seed = 1;
  for (const Requests& r : frame_cases())
    for (bool refuse : {false, true}) {
      SCOPED_TRACE("case " + std::to_string(seed) + (refuse ? " spans refused" : ""));
      EXPECT_EQ(gb_differential(0x004A24, [&] {
                  machine(r, seed);
                  if (refuse) gb_refuse_spans();
                }),
                "");
      gb_allow_spans();
      ++seed;
    }
}

TEST_F(RaceUploads, FrameUploadSendsTheRowsItsRequestsAskFor) {
  const struct {
    const char* what;
    Requests r;
    uint16_t tally, tally1, tally2;  // added to the planted tallies
    bool dirty1, dirty2;             // the dirty bytes after (non-zero)
  } cases[] = {
      {"nothing requested", {}, 840, 0, 0, false, false},
      {"sprite table", {.sprite = 0x0280}, 840 + 0x0280, 0, 0, false, false},
      {"player 1's window pattern: no window", {.tile1 = true}, 840, 0x0400, 0, false, false},
      {"player 2's window pattern: its window follows", {.two = true, .tile2 = true}, 840 + 264, 0, 0x0400, false, true},
      {"player 1's sized request: its window follows", {.sized1 = 0x0123}, 840 + 264, 0x0123, 0, true, false},
      {"player 1's window alone", {.dirty1 = true}, 840 + 264, 0, 0, true, false},
      {"player 1's window, two players", {.two = true, .dirty1 = true}, 840 + 264, 0, 0, true, false},
      {"player 2's window, one player", {.dirty2 = true}, 840 + 264, 0, 0, false, true},
      {"blocks and name rows", {.aux1 = true, .aux2 = true, .row1 = true, .row2 = true}, 840, 0, 0, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    gb_reset();
    machine(c.r, 3);
    const PortLog log = run_traced(0x004A24);
    EXPECT_EQ(log.control, frame_words(c.r));
    EXPECT_EQ(log.polls, transfers(c.r)) << "one poll a wait: the transfer ends within its command";
    EXPECT_EQ(ram16(kTally), 0x0010 + c.tally);
    EXPECT_EQ(ram16(kTally1), 0x0020 + c.tally1);
    EXPECT_EQ(ram16(kTally2), 0x0030 + c.tally2);
    EXPECT_EQ(ram8(kDirty1) != 0, c.dirty1);
    EXPECT_EQ(ram8(kDirty2) != 0, c.dirty2);
    EXPECT_EQ(ram8(kP1 + gram::pr_patterns_sent), c.r.sized1 ? 0xFF : 0x5A);
    EXPECT_EQ(ram8(kP2 + gram::pr_patterns_sent), 0x5B);
    EXPECT_EQ(ram16(gram::view_pattern_request), 0) << "player 1's sized request taken (or none)";
    EXPECT_EQ(ram16(gram::view_window_pattern_dma) != 0, c.r.tile1) << "not taken here";
    EXPECT_EQ(ram16(gram::view_window_pattern_dma_p2) != 0, c.r.tile2) << "not taken here";
    EXPECT_EQ(ram16(gram::sprite_dma_request), c.r.sprite) << "not taken here";
    // Row 1: the per-line words from $FF386A at H-scroll line 8 on.
    expect_vram(0xB820, 0xFF386A, 404, "H-scroll lines 8 to 209");
    EXPECT_EQ(vram16(0xB81E), 0xEE77) << "line 7 untouched";
    EXPECT_EQ(vram16(0xB820 + 808), 0xEE77) << "nothing past line 209";
    if (c.r.sprite) expect_vram(0xBE00, gram::race_sprite_list, 256, "sprite table");
    if (c.r.tile1) expect_vram(0x2240, kSrcTile1, 512, "player 1's window pattern");
    if (c.r.tile2) expect_vram(0x2980, kSrcTile2, 512, "player 2's window pattern");
    if (c.r.sized1) expect_vram(0x2240, kSrcSized1, 64, "player 1's sized pattern");
    EXPECT_EQ(vram_planted(0x2240, 64), !c.r.tile1 && !c.r.sized1);
    EXPECT_EQ(vram_planted(0x2980, 64), !c.r.tile2);
    // Windows: 11 rows of 12 words into plane A.
    const uint32_t p1_dest = c.r.two ? 0xC014 : 0xC054;
    for (uint32_t k = 0; k < 11; ++k) {
      if (c.dirty1) expect_vram(p1_dest + 0x80 * k, gram::view_tile_buffers + 24 * k, 12, "player 1's window");
      if (c.dirty2) expect_vram(0xC054 + 0x80 * k, gram::view_tile_buffer_p2 + 24 * k, 12, "player 2's window");
    }
    EXPECT_EQ(vram_planted(0xC014, 12), !(c.dirty1 && c.r.two));
    EXPECT_EQ(vram_planted(0xC054, 12), !(c.dirty1 && !c.r.two) && !c.dirty2);
    if (!c.r.row1) {
      EXPECT_TRUE(vram_planted(0xC054 + 0x80 * 11, 12)) << "no twelfth strip";
    }
    // Blocks, name rows and the nine tiles they share.
    if (c.r.aux1) expect_vram(0x31E0, kSrcAux1, 128, "player 1's block");
    if (c.r.aux2) expect_vram(0x32E0, kSrcAux2, 128, "player 2's block");
    if (c.r.row1) expect_vram(0xC582, kP1 + gram::pr_actor_name_row + 2, 63, "player 1's name row");
    if (c.r.row2) expect_vram(0xC602, kP2 + gram::pr_actor_name_row + 2, 63, "player 2's name row");
    EXPECT_EQ(vram16(0xC580), c.r.row1 ? 0x8001 : 0xEE77);
    EXPECT_EQ(vram16(0xC600), c.r.row2 ? 0x8002 : 0xEE77);
    for (uint32_t k = 0; k < 9; ++k) {
      const uint32_t t = 0x30C0 + 0x20 * k;
      if (c.r.row1) expect_vram(t, kP1 + gram::pr_actor_pattern_rows + 12 * k, 6, "bytes 0-11 of a tile");
      if (c.r.row2) expect_vram(t + 16, kP2 + gram::pr_actor_pattern_rows + 12 * k, 6, "bytes 16-27 of a tile");
      EXPECT_EQ(vram16(t + 12), 0xEE77) << "bytes 12-15 untouched";
      EXPECT_EQ(vram16(t + 28), 0xEE77) << "bytes 28-31 untouched";
    }
  }
}

TEST_F(RaceUploads, FrameUploadExchangesTheTablePointersEachCall) {
  gb_reset();
  machine({}, 4);
  const uint32_t hint = kTables[0], line = kTables[1], t3 = kTables[2], t4 = kTables[3];
  ASSERT_EQ(gb_call(0x004A24, GB_TRANSLATED), 0);
  EXPECT_EQ(m68k_read32(gram::hint_table_ptr), line);
  EXPECT_EQ(m68k_read32(gram::scanline_table_ptr), hint);
  EXPECT_EQ(m68k_read32(gram::scanline_table4_ptr), t3);
  EXPECT_EQ(m68k_read32(gram::scanline_table3_ptr), t4);
  EXPECT_EQ(ram16(kTally), 0x0010 + 840);
  ASSERT_EQ(gb_call(0x004A24, GB_TRANSLATED), 0);
  EXPECT_EQ(m68k_read32(gram::hint_table_ptr), hint) << "a second call restores them";
  EXPECT_EQ(m68k_read32(gram::scanline_table_ptr), line);
  EXPECT_EQ(m68k_read32(gram::scanline_table4_ptr), t4);
  EXPECT_EQ(m68k_read32(gram::scanline_table3_ptr), t3);
  EXPECT_EQ(ram16(kTally), 0x0010 + 2 * 840);
}

TEST_F(RaceUploads, FrameUploadColours) {
  const struct {
    const char* what;
    Requests r;
    bool cram;     // colour 26 written
    bool p2_step;  // player 2's word placed
  } cases[] = {
      {"one player, a new colour", {.colour1 = 0x0ACE}, true, false},
      {"one player, the colour shown already", {.colour1 = 0x0BAD}, false, false},
      {"two players, a new colour", {.two = true, .colour1 = 0x0ACE}, true, true},
      {"two players, the colour shown already: player 2 still placed", {.two = true, .colour1 = 0x0BAD}, false, true},
      {"one player, a fade running", {.fade = 1}, false, false},
      {"two players, a fade running", {.two = true, .fade = 0xFFFF}, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    gb_reset();
    machine(c.r, 5);
    const M68kCpu before = g_cpu;
    ASSERT_EQ(gb_call(0x004A24, GB_TRANSLATED), 0);
    EXPECT_EQ(g_machine.vdp.cram[26], c.cram ? c.r.colour1 : 0x0222);
    EXPECT_EQ(ram16(kP1 + gram::pr_colour_shown), c.cram ? c.r.colour1 : 0x0BAD);
    EXPECT_EQ(ram16(kColour26), c.cram ? c.r.colour1 : 0x0111);
    EXPECT_EQ(ram16(kP2 + gram::pr_colour_shown), c.p2_step ? 0x0468 : 0x0DAD);
    EXPECT_EQ(ram16(kColour27), c.p2_step ? 0x0468 : 0x0333);
    // After the exchange the interrupt side reads the tables that were the
    // frame body's: the word goes to those two (tables 2 and 3 now).
    const uint16_t planted[4] = {0x1111, 0x2222, 0x3333, 0x4444};
    for (uint32_t k = 0; k < 4; ++k)
      EXPECT_EQ(ram16(kTables[k] + kSplit), c.p2_step && (k == 1 || k == 2) ? 0x0468 : planted[k]) << "table " << k;
    // Registers: D0, D1, D7 and A0 are the only ones left changed.
    for (int n : {2, 3, 4, 5, 6}) EXPECT_EQ(g_cpu.D[n], before.D[n]) << "D" << n;
    for (int n = 1; n < 8; ++n) EXPECT_EQ(g_cpu.A[n], before.A[n]) << "A" << n;
    if (c.p2_step) {
      EXPECT_EQ(g_cpu.A[0], kTables[2] + kSplit) << "at the word of the last table";
    }
  }
}

// The window strips' cost: the rows a window adds, over the same call without it.
TEST_F(RaceUploads, FrameUploadCharges) {
  const auto charge = [](const Requests& r, bool refuse) {
    gb_reset();
    machine(r, 6);
    if (refuse) gb_refuse_spans();
    const uint64_t a0 = g_cycle_accumulator, i0 = g_native_insn_count;
    EXPECT_EQ(gb_call(0x004A24, GB_TRANSLATED), 0);
    gb_allow_spans();
    return std::pair<uint64_t, uint64_t>(g_cycle_accumulator - a0, g_native_insn_count - i0);
  };
  for (bool refuse : {false, true}) {
    SCOPED_TRACE(refuse);
    const auto none = charge({.colour1 = 0x0BAD}, refuse);
    // Nothing requested, one player, colour unchanged: row 1 (128 to start,
    // one poll of 30), the tests of the ten other rows (26, 34, 26, 26, 22,
    // 22, 26, 26, 22, 22), the exchange (88), the colour tests (22, 34, 22), RTS.
    EXPECT_EQ(none.first, 158u + 252 + 88 + 78 + 16);
    // Player 2's window: D1 := $40, eleven strips of 116 and one poll, the tally.
    const auto p2 = charge({.dirty2 = true, .colour1 = 0x0BAD}, refuse);
    EXPECT_EQ(p2.first - none.first, 8u + 11 * (116 + 30) + 20);
    EXPECT_EQ(p2.second - none.second, 1u + 11 * (7 + 3) + 1);
    // Player 1's in a two-player race: D1 := 0 and the test of the race mode.
    const auto p1 = charge({.two = true, .dirty1 = true, .colour1 = 0x0BAD}, refuse);
    const auto none2 = charge({.two = true, .colour1 = 0x0BAD}, refuse);
    EXPECT_EQ(p1.first - none2.first, 4u + 12 + 10 + 11 * (116 + 30) + 20);
  }
}

// ---------------------------------------------------------------- player-2 view window upload

TEST_F(RaceUploads, WindowUploadAgreesWithItsListing) {
  const Requests cases[] = {{}, {.sized2 = 0x0140}, {.dirty2 = true}, {.two = true, .sized2 = 1, .dirty2 = true}};
  uint32_t seed = 11;
  for (const Requests& r : cases)
    for (bool refuse : {false, true}) {
      SCOPED_TRACE("case " + std::to_string(seed) + (refuse ? " spans refused" : ""));
      EXPECT_EQ(gb_differential(0x0052C2, [&] {
                  machine(r, seed, false);
                  if (refuse) gb_refuse_spans();
                }),
                "");
      gb_allow_spans();
      ++seed;
    }
}

TEST_F(RaceUploads, WindowUploadSendsPlayerTwosRequestAndWindow) {
  const struct {
    const char* what;
    Requests r;
    bool sized, window;
  } cases[] = {
      {"nothing pending: only the bracket", {}, false, false},
      {"nothing pending, two players", {.two = true}, false, false},
      {"the sized request, window byte clear: the window follows", {.sized2 = 0x0140}, true, true},
      {"the window byte alone", {.dirty2 = true}, false, true},
      {"both, one player (the race mode is not read)", {.sized2 = 0x0140, .dirty2 = true}, true, true},
      {"both, two players", {.two = true, .sized2 = 0x0140, .dirty2 = true}, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    gb_reset();
    machine(c.r, 12, false);
    const M68kCpu before = g_cpu;
    const PortLog log = run_traced(0x0052C2);
    std::vector<uint16_t> words = {0x8134};
    if (c.sized) {
      const uint32_t s = kSrcSized2;
      words.insert(words.end(), {src97(s), src95(s), src96(s), 0x9340, 0x9400, 0x6980, 0x0080});
    }
    if (c.window)
      for (uint32_t k = 0; k < 11; ++k) strip_words(words, gram::view_tile_buffer_p2 + 24 * k, 0xC054 + 0x80 * k);
    words.push_back(0x8124);
    EXPECT_EQ(log.control, words);
    EXPECT_EQ(log.polls, uint32_t(c.sized) + 11 * c.window);
    EXPECT_EQ(log.bus, (std::vector<uint16_t>{0x0100, 0x0000})) << "the Z80 bus taken and released";
    EXPECT_EQ(ram16(gram::vdp_reg1_shadow), 0x8124) << "DMA enable cleared again";
    EXPECT_EQ(g_machine.vdp.reg[1], 0x24);
    EXPECT_EQ(ram8(kDirty2), 0) << "the window byte clear after any call";
    EXPECT_EQ(ram16(gram::view_pattern_request_p2), 0) << "the request taken";
    EXPECT_EQ(ram8(kP2 + gram::pr_patterns_sent), c.sized ? 0xFF : 0x5B);
    EXPECT_EQ(g_cpu.D[4], c.sized ? (before.D[4] | 0xFF) : before.D[4]) << "D4.b reports the request";
    EXPECT_EQ(ram16(kTally), 0x0010 + (c.window ? 264 : 0));
    EXPECT_EQ(ram16(kTally1), 0x0020);
    EXPECT_EQ(ram16(kTally2), 0x0030 + (c.sized ? 0x0140 : 0));
    if (c.sized) expect_vram(0x2980, kSrcSized2, 64, "player 2's sized pattern");
    EXPECT_EQ(vram_planted(0x2980, 64), !c.sized);
    for (uint32_t k = 0; k < 11; ++k)
      if (c.window) expect_vram(0xC054 + 0x80 * k, gram::view_tile_buffer_p2 + 24 * k, 12, "player 2's window");
    EXPECT_EQ(vram_planted(0xC054, 12), !c.window);
    EXPECT_TRUE(vram_planted(0xC014, 12)) << "player 1's place untouched";
    for (int n : {2, 3, 5, 6}) EXPECT_EQ(g_cpu.D[n], before.D[n]) << "D" << n;
    for (int n = 1; n < 8; ++n) EXPECT_EQ(g_cpu.A[n], before.A[n]) << "A" << n;
    if (!c.sized && !c.window) {
      EXPECT_EQ(g_cpu.D[1], before.D[1]) << "kept around the bus request";
      EXPECT_EQ(g_cpu.D[7], before.D[7]);
    }
  }
}

// ---------------------------------------------------------------- a VDP that never ends its DMA

// The waits poll without a bound: a busy bit that never clears (a transfer
// the VDP does not perform, DMA being off in register 1) keeps the frame
// upload polling until the runtime's watchdog ends the process with status
// 2, the same way inside the race vertical interrupt, where nothing yields.
TEST(RaceUploadsDeath, AWaitThatNeverEndsMeetsTheWatchdog) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        if (!gb_setup_cart(kCart_guest_race_display_path, kTable.data(), kTable.size())) std::exit(9);
        machine({}, 13, false);
        g_machine.vdp.dma_busy = 1;
        gb_call(0x004A24, GB_TRANSLATED);
        std::exit(0);
      },
      ::testing::ExitedWithCode(2), "Bus ring \\(last 64 of [0-9]+ accesses\\):\n +\\[ 0\\] R16 \\$C00004");
}

}  // namespace
