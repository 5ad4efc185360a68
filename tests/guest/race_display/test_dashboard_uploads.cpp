// Dashboard uploads: the two drivers, the two slot lists and the flush
// against their reference listings on the interpreter (spans allowed and
// refused), and what they send on queue fixtures: the control words in order,
// where the DMAs land in VRAM, the masks, tallies, turn, banner requests and
// the bus bracket, and what a list costs.
#include <gtest/gtest.h>

#include <bit>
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

// The merged table is handed to the cart set-up before each test, so every routine address called
// below is resolved through it.
constexpr auto kTable = guest_merge_tables(kRaceDisplayDispatch);
constexpr uint32_t kSp = 0xFFFE00;
constexpr uint32_t kP1 = gram::player1_record, kP2 = gram::player2_record;
// These pairs are indexed by player, 0 for player 1 and 1 for player 2, so that a check on p can
// look at 1 - p for the player who must stay untouched.
constexpr uint32_t kQueue[2] = {gram::hud_dma_queue, gram::hud_dma_queue_p2};
constexpr uint32_t kMask[2] = {gram::hud_pending_slots, gram::hud_pending_slots_p2};
constexpr uint32_t kTally[2] = {gram::vblank_dma_tally_p1, gram::vblank_dma_tally_p2};
constexpr uint32_t kRecord[2] = {kP1, kP2};

// Player 1's dashboard places in slot order: VRAM byte address and words.
constexpr struct {
  // Player 2's places are the same list moved up by $1020 bytes. Every count is at most 192, so it
  // fits the low length register and the high one is always sent as $9400.
  uint16_t vram, words;
} kPlaces[28] = {
    {0x00A0, 32}, {0x0100, 32}, {0x0180, 32}, {0x0200, 20}, {0x0280, 16}, {0x0300, 16}, {0x0228, 28},
    {0x02A8, 28}, {0x0328, 28}, {0x0380, 16}, {0x03E0, 16}, {0x0440, 16}, {0x04A0, 16}, {0x0500, 16},
    {0x0560, 16}, {0x05C0, 16}, {0x03C0, 16}, {0x0420, 16}, {0x0480, 16}, {0x04E0, 16}, {0x0540, 16},
    {0x05A0, 16}, {0x0620, 192}, {0x0E60, 32}, {0x0FA8, 28}, {0x0FE8, 28}, {0x1028, 16}, {0x1068, 16},
};

uint16_t ram16(uint32_t a) { return uint16_t(m68k_read16(a)); }
uint32_t ram32(uint32_t a) { return m68k_read32(a); }
uint8_t ram8(uint32_t a) { return uint8_t(m68k_read8(a)); }
// VRAM bytes are joined high byte first, and both indexes are masked to 16 bits so that a range
// running past $FFFF continues at 0 instead of reading outside the array.
uint16_t vram16(uint32_t a) { return uint16_t(g_machine.vdp.vram[a & 0xFFFF] << 8 | g_machine.vdp.vram[(a + 1) & 0xFFFF]); }
// The value depends on the address, so data fetched from a wrong source shows up in VRAM. The
// shift binds tighter than the XOR, and the product wraps at 32 bits before it.
uint16_t pattern(uint32_t a) { return uint16_t((a * 0x9E37u) >> 3 ^ a); }

// The DMA source registers take the address divided by two, split over three register writes. For
// $FF1234 the word address is $7F891A, which gives $951A, $9689 and $977F.
uint16_t src95(uint32_t a) { return uint16_t(0x9500 | ((a >> 1) & 0xFF)); }
uint16_t src96(uint32_t a) { return uint16_t(0x9600 | ((a >> 9) & 0xFF)); }
// The mask keeps bit 7 of the register clear, since on the VDP that bit selects a fill or a VRAM
// copy instead of a transfer from memory.
uint16_t src97(uint32_t a) { return uint16_t(0x9700 | ((a >> 17) & 0x7F)); }

// Source of player p's slot k: its own 384-byte block in work RAM.
uint32_t slot_source(int p, int k) { return 0xFF9000 + 0x1800 * uint32_t(p) + 0x180 * uint32_t(k); }

// A test names only the fields it cares about. The defaults leave nothing pending, and a pass
// count of 2 is the lowest the table of driver cases expects to send a slot list.
struct Fixture {
  uint16_t passes = 2, turn = 0;
  uint32_t mask1 = 0, mask2 = 0;
  uint16_t tally1 = 0, tally2 = 0;
  bool two = false;
  uint16_t marker = 0;                 // lead_marker_changed
  uint8_t left1 = 0, left2 = 0;        // banner tiles still to send
  uint32_t banner_src = 0xFF9E00;      // player 1's banner source (player 2's + $100)
  uint16_t banner_vram = 0x3520;       // player 1's banner VRAM (player 2's $3760)
};

// Writes a banner request in its prepared form: the plain source and VRAM address for stepping to
// the next tile, and beside them the register words and the command that the flush sends. The two
// forms must agree, because the checks derive the expected words from the plain values.
void arm_banner(uint32_t record, uint8_t left, uint32_t src, uint16_t vram) {
  gb_ram16(record + gram::banner_vram_addr, vram);
  gb_ram32(record + gram::banner_source, src);
  gb_ram16(record + gram::banner_dma_src, src95(src));
  gb_ram16(record + gram::banner_dma_src + 2, src96(src));
  gb_ram16(record + gram::banner_dma_src_high, src97(src));
  // The command holds the low 14 address bits in its upper word and the top two in its lowest
  // bits. $3520 gives $75200080, and $FFE0 gives $7FE00083.
  gb_ram32(record + gram::banner_dma_command, 0x40000080u | uint32_t(vram & 0x3FFF) << 16 | vram >> 14);
  // A count of 0 means no request, so the flush passes this record by whatever the other fields
  // hold.
  gb_ram8(record + gram::banner_tiles_left, left);
}

// A race machine: A3 and A6 as in race code, DMA enabled in register 1 (the
// shadow $8124, as a driver's caller leaves them), auto-increment 2, both queues pointing at patterned sources,
// planted VRAM, the marker source, banner requests and the driver's words.
void machine(const Fixture& f, uint32_t seed) {
  gb_seed_registers(seed, kSp, 0x2700);
  g_cpu.A[3] = gram::work_base;
  g_cpu.A[6] = 0xC00000;
  gb_ram16(gram::vdp_reg1_shadow, 0x8124);
  // The register gets DMA enabled ($10) while the shadow does not. The slot lists and the flush
  // never send $8134 themselves, so a direct call to them depends on this write.
  m68k_write16(0xC00004, 0x8134);
  m68k_write16(0xC00004, 0x8F02);
  // Every VRAM word becomes $EE77, the value vram_planted looks for to prove that a place was not
  // written.
  for (uint32_t a = 0; a < 0x10000; a += 2) g_machine.vdp.vram[a] = 0xEE, g_machine.vdp.vram[a + 1] = 0x77;
  // Covers all the slot blocks of both players, the marker block and the default banner tiles.
  // Sources outside $FF9000-$FFDFFF hold no pattern and cannot be checked with vram_holds.
  for (uint32_t a = 0xFF9000; a < 0xFFE000; a += 2) gb_ram16(a, pattern(a));
  for (int p = 0; p < 2; ++p)
    for (int k = 0; k < 28; ++k) {
      // A queue entry is three words, 6 bytes, already in register form. The largest slot, 192
      // words, fills its 384-byte block exactly.
      const uint32_t e = kQueue[p] + 6 * uint32_t(k), s = slot_source(p, k);
      gb_ram16(e, src95(s));
      gb_ram16(e + 2, src96(s));
      gb_ram16(e + 4, src97(s));
    }
  gb_ram16(gram::hud_pass_count, f.passes);
  gb_ram16(gram::hud_upload_turn, f.turn);
  gb_ram32(kMask[0], f.mask1);
  gb_ram32(kMask[1], f.mask2);
  // A start value other than 0 tells adding to the tally apart from overwriting it.
  gb_ram16(gram::vblank_dma_tally, 0x0010);
  gb_ram16(kTally[0], f.tally1);
  gb_ram16(kTally[1], f.tally2);
  gb_ram16(gram::two_player_flag, f.two ? 1 : 0);
  // The two records get different marks, neither of them the $FF that a slot list stores, so a
  // write to the wrong player's record is noticed.
  gb_ram8(kP1 + gram::banner_hud_sent, 0x11);
  gb_ram8(kP2 + gram::banner_hud_sent, 0x22);
  gb_ram16(gram::dma_trigger_word, 0xDEAD);
  const uint32_t ms = 0xFFA800;
  gb_ram16(gram::lead_marker_source, src95(ms));
  gb_ram16(gram::lead_marker_source + 2, src96(ms));
  gb_ram16(gram::lead_marker_source + 4, src97(ms));
  gb_ram16(gram::lead_marker_changed, f.marker);
  arm_banner(kP1, f.left1, f.banner_src, f.banner_vram);
  arm_banner(kP2, f.left2, f.banner_src + 0x100, 0x3760);
}

// What one call did on the VDP ports and the bus request, in the order of the accesses. The
// control words carry the whole DMA set-up, so comparing that one vector checks both the contents
// and the order of the transfers.
struct PortLog {
  std::vector<uint16_t> control;
  uint32_t polls = 0;
  std::vector<uint16_t> bus;  // words written to $A11100
  uint32_t accesses = 0;      // every access to the VDP ports and the bus request
};

// Runs the translated routine once and sorts its trace into a PortLog. The machine must be set up
// before the call, because the port writes of the set-up are not meant to be in the log.
PortLog run_traced(uint32_t address) {
  gb_trace_start();
  gb_trace_window(0xA11100, 0xA11101);
  gb_trace_window(0xC00000, 0xC0001F);
  EXPECT_EQ(gb_call(address, GB_TRANSLATED), 0);
  PortLog log;
  for (const GbTraceEntry& e : gb_trace()) {
    if (e.address >= 0xC00000 && e.address <= 0xC0001F) ++log.accesses;
    if (e.address == 0xC00004 && e.write) {
      // A long write reaches the port as two words, high word first. Splitting it here makes the
      // log the same whether a routine writes a long or two words.
      if (e.size == 4) log.control.push_back(uint16_t(e.value >> 16));
      log.control.push_back(uint16_t(e.value));
    } else if (e.address == 0xC00004) {
      // Any read of the control port counts as a status poll.
      ++log.polls;
    } else if (e.address == 0xA11100) {
      ++log.accesses;
      if (e.write) log.bus.push_back(uint16_t(e.value));
    }
  }
  gb_trace_stop();
  return log;
}

// The control words of player p's slot k.
void slot_words(std::vector<uint16_t>& w, int p, int k) {
  const uint32_t s = slot_source(p, k);
  const uint16_t vram = uint16_t(kPlaces[k].vram + (p ? 0x1020 : 0));
  // Seven words per transfer: length, source, then the command that starts it. Places stay below
  // $4000 for both players, so the second command word is always $0080. Player 2's slot 0 lands at
  // $00A0 + $1020 = $10C0 and gets the command $50C0 $0080.
  w.insert(w.end(), {uint16_t(0x9300 | kPlaces[k].words), 0x9400, src95(s), src96(s), src97(s), uint16_t(0x4000 | vram), 0x0080});
}

bool vram_holds(uint32_t dest, uint32_t src, uint32_t words) {
  for (uint32_t i = 0; i < words; ++i)
    if (vram16(dest + 2 * i) != pattern(src + 2 * i)) return false;
  return true;
}
bool vram_planted(uint32_t dest, uint32_t words) {
  for (uint32_t i = 0; i < words; ++i)
    if (vram16(dest + 2 * i) != 0xEE77) return false;
  return true;
}

class DashboardUploads : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(gb_setup_cart(kCart_guest_race_display_path, kTable.data(), kTable.size())); }
  // A failed ASSERT can leave a test while spans are still refused. Allowing them here keeps that
  // from reaching the next test.
  void TearDown() override { gb_allow_spans(); }
};

TEST_F(DashboardUploads, EveryRoutineAgreesWithItsListing) {
  const struct {
    // The entry points used throughout: $00E4A0 is the driver that takes the players in turn,
    // $00E66A the one that sends every slot, $00E502 the flush, and $00E696 and $00ED0A the slot
    // lists of player 1 and player 2.
    uint32_t address;
    Fixture f;
    uint32_t d6;
  } cases[] = {
      {0x00E4A0, {.passes = 0, .mask1 = 0xFFFFFFFF}, 0},
      {0x00E4A0, {.passes = 1, .turn = 0, .mask2 = 0x00F0000F}, 0},
      {0x00E4A0, {.passes = 5, .turn = 0, .mask2 = 0x0800A001, .left2 = 3}, 0},
      {0x00E4A0, {.passes = 5, .turn = 0xFFFF, .mask1 = 0x0FFFFFFF, .marker = 1, .left1 = 2}, 0},
      {0x00E4A0, {.passes = 5, .turn = 1, .mask1 = 0x00000021, .tally1 = 4}, 0},
      {0x00E66A, {.two = false, .left1 = 1}, 0},
      {0x00E66A, {.two = true, .marker = 1, .left1 = 7, .left2 = 18}, 0},
      {0x00E502, {.marker = 1, .left1 = 2, .left2 = 1, .banner_src = 0xFF1214, .banner_vram = 0xFFE0}, 0},
      {0x00E502, {.left1 = 9, .banner_src = 0x0A0FE0}, 0},
      {0x00E696, {.mask1 = 0x12345678}, 0xFFFFFFFF},
      {0x00E696, {}, 0},
      {0x00E696, {}, 0xF8000000},
      {0x00ED0A, {.mask2 = 1}, 0x5A5A5A5A},
  };
  uint32_t seed = 1;
  for (const auto& c : cases)
    for (bool refuse : {false, true}) {
      SCOPED_TRACE("case " + std::to_string(seed) + (refuse ? " spans refused" : ""));
      EXPECT_EQ(gb_differential(c.address, [&] {
                  machine(c.f, seed);
                  // The lists take their mask in D6, where 0 is a case of its own and must be set
                  // explicitly. For the other routines a 0 in the table means that D6 keeps its
                  // seeded value.
                  if (c.d6 || c.address == 0x00E696) g_cpu.D[6] = c.d6;
                  if (refuse) gb_refuse_spans();
                }),
                "");
      gb_allow_spans();
      ++seed;
    }
}

// ---------------------------------------------------------------- slot lists

TEST_F(DashboardUploads, ListsSendTheSlotsOfTheMaskInSlotOrder) {
  const struct {
    const char* what;
    int player;
    uint32_t d6;
  } cases[] = {
      {"all slots of player 1", 0, 0xFFFFFFFF},
      {"all slots of player 2", 1, 0xFFFFFFFF},
      {"none", 0, 0},
      {"only bit 27", 0, 1u << 27},
      {"bits 28-31 select nothing", 1, 0xF0000000},
      {"slot 5 before slot 6", 0, 0x60},
      {"scattered, player 2", 1, 0x0A40C003},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    gb_reset();
    // The masks in RAM differ from D6 on purpose: D6 alone chooses the slots, and the RAM mask is
    // only cleared. Player 2's tally starts at $FFF0 so that the add overflows: all slots add $5E0
    // and leave $05D0.
    machine({.mask1 = 0x0F0F0F0F, .mask2 = 0xF0F0F0F0, .tally1 = 0x0100, .tally2 = 0xFFF0}, 3);
    g_cpu.D[6] = c.d6;
    const M68kCpu before = g_cpu;
    const int p = c.player;
    const PortLog log = run_traced(p ? 0x00ED0A : 0x00E696);
    std::vector<uint16_t> words;
    uint32_t bytes = 0, sent = 0;
    // Only bits 0 to 27 name a slot, so the top four bits of D6 add nothing to the expected words.
    for (int k = 0; k < 28; ++k)
      if (c.d6 >> k & 1) slot_words(words, p, k), bytes += 2u * kPlaces[k].words, ++sent;
    EXPECT_EQ(log.control, words);
    EXPECT_EQ(log.polls, sent) << "one status read per transfer";
    if (c.d6 == 0) {
      EXPECT_EQ(log.accesses, 0u) << "no VDP access at all";
    }
    for (int k = 0; k < 28; ++k) {
      const uint32_t dest = kPlaces[k].vram + (p ? 0x1020u : 0u);
      if (c.d6 >> k & 1) {
        EXPECT_TRUE(vram_holds(dest, slot_source(p, k), kPlaces[k].words)) << "slot " << k;
      } else {
        EXPECT_TRUE(vram_planted(dest, kPlaces[k].words)) << "slot " << k;
      }
    }
    // The clear does not depend on what was sent: with D6 at 0 the mask still goes to 0, and the
    // record below is still marked $FF.
    EXPECT_EQ(ram32(kMask[p]), 0u) << "the whole mask cleared";
    EXPECT_EQ(ram32(kMask[1 - p]), p ? 0x0F0F0F0Fu : 0xF0F0F0F0u);
    EXPECT_EQ(ram16(kTally[p]), uint16_t((p ? 0xFFF0 : 0x0100) + bytes)) << "16-bit add";
    EXPECT_EQ(ram16(kTally[1 - p]), p ? 0x0100 : 0xFFF0);
    EXPECT_EQ(ram8(kRecord[p] + gram::banner_hud_sent), 0xFF);
    EXPECT_EQ(ram8(kRecord[1 - p] + gram::banner_hud_sent), p ? 0x11 : 0x22);
    // A0 ends behind all 28 entries, 28 * 6 = 168 bytes on, because a skipped slot also steps over
    // its entry.
    EXPECT_EQ(g_cpu.A[0], kQueue[p] + 168);
    EXPECT_EQ(g_cpu.D[7], (before.D[7] & 0xFFFF0000) | 28);
    EXPECT_EQ(g_cpu.D[5], (before.D[5] & 0xFFFF0000) | 6);
    EXPECT_EQ(g_cpu.D[4], (before.D[4] & 0xFFFF0000) | bytes);
    EXPECT_EQ(g_cpu.D[6], c.d6);
    // The low word of D0 is cleared only by a transfer, so a list that sends nothing leaves the
    // register whole.
    EXPECT_EQ(g_cpu.D[0], sent ? (before.D[0] & 0xFFFF0000) : before.D[0]);
    for (int n : {1, 2, 3}) EXPECT_EQ(g_cpu.D[n], before.D[n]) << "D" << n;
    for (int n = 1; n < 8; ++n) EXPECT_EQ(g_cpu.A[n], before.A[n]) << "A" << n;
  }
  // All 28 slots: 752 words, 1,504 bytes.
  uint32_t words = 0;
  for (const auto& place : kPlaces) words += place.words;
  // The start upload test relies on this sum for its tally of 1,504 bytes per player.
  EXPECT_EQ(words, 752u);
}

// A skipped slot 28 cycles; a sent one 154 with one status read of 30; the
// set-up 28 and the end 72 (with the RTS).
TEST_F(DashboardUploads, ListCharges) {
  for (bool refuse : {false, true})
    for (uint32_t d6 : {0u, 1u, 0xFFFFFFFFu}) {
      SCOPED_TRACE(refuse);
      gb_reset();
      machine({}, 4);
      g_cpu.D[6] = d6;
      if (refuse) gb_refuse_spans();
      const uint64_t a0 = g_cycle_accumulator;
      ASSERT_EQ(gb_call(0x00E696, GB_TRANSLATED), 0);
      gb_allow_spans();
      const uint64_t sent = uint64_t(std::popcount(d6 & 0x0FFFFFFF));
      // By this formula an empty mask costs 28 + 28 * 28 + 72 = 884 cycles, a single slot 1,040
      // and the full list 5,252. Refusing spans must not change the charge.
      EXPECT_EQ(g_cycle_accumulator - a0, 28 + (28 - sent) * 28 + sent * (154 + 30) + 72) << std::hex << d6;
    }
}

// ---------------------------------------------------------------- drivers

TEST_F(DashboardUploads, RaceVblankDriverTakesThePlayersInTurn) {
  const struct {
    const char* what;
    // The turn is stepped before it is looked at: 0 becomes 1, which is odd and picks player 2,
    // while $FFFF wraps to 0 and picks player 1. With a pass count of 1 the step and the flush
    // still happen, but no list is sent.
    Fixture f;
    int sends;           // -1 none, else the player whose mask goes out
    uint16_t turn_after;
  } cases[] = {
      {"count 1, odd turn: nothing sent", {.passes = 1, .turn = 0, .mask1 = 3, .mask2 = 3}, -1, 1},
      {"odd turn: player 2", {.passes = 2, .turn = 0, .mask1 = 3, .mask2 = 0x0C}, 1, 1},
      {"turn $FFFF becomes 0: player 1", {.passes = 2, .turn = 0xFFFF, .mask1 = 0x05, .mask2 = 3}, 0, 0},
      {"even turn: player 1", {.passes = 9, .turn = 1, .mask1 = 0x08000001, .mask2 = 3}, 0, 2},
      {"tally counted: the mask kept", {.passes = 2, .turn = 1, .mask1 = 3, .tally1 = 0x40}, -1, 2},
      {"player 2's tally counted", {.passes = 2, .turn = 2, .mask2 = 3, .tally2 = 1}, -1, 3},
      {"own mask 0: no fallback to player 2", {.passes = 2, .turn = 1, .mask2 = 0xFF}, -1, 2},
      {"own mask 0: no fallback to player 1", {.passes = 2, .turn = 2, .mask1 = 0xFF}, -1, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    gb_reset();
    machine(c.f, 5);
    const PortLog log = run_traced(0x00E4A0);
    // The driver enables DMA first, and the flush at its end sends $8124 to disable it again. Both
    // words appear even when no list goes out.
    std::vector<uint16_t> words = {0x8134};
    if (c.sends >= 0) {
      const uint32_t mask = c.sends ? c.f.mask2 : c.f.mask1;
      for (int k = 0; k < 28; ++k)
        if (mask >> k & 1) slot_words(words, c.sends, k);
    }
    words.push_back(0x8124);
    EXPECT_EQ(log.control, words);
    EXPECT_EQ(log.bus, (std::vector<uint16_t>{0x0100, 0x0000})) << "bus taken, flush ran";
    EXPECT_EQ(ram16(gram::hud_upload_turn), c.turn_after);
    // A mask is cleared only when its list was sent. One held back by the turn or by a tally other
    // than 0 must survive for a later call.
    EXPECT_EQ(ram32(kMask[0]), c.sends == 0 ? 0u : c.f.mask1);
    EXPECT_EQ(ram32(kMask[1]), c.sends == 1 ? 0u : c.f.mask2);
    EXPECT_EQ(ram8(kP1 + gram::banner_hud_sent), c.sends == 0 ? 0xFF : 0x11);
    EXPECT_EQ(ram8(kP2 + gram::banner_hud_sent), c.sends == 1 ? 0xFF : 0x22);
    EXPECT_EQ(ram16(gram::vdp_reg1_shadow), 0x8124);
    EXPECT_EQ(g_cpu.A[7], kSp);
  }
}

// Count 0: four instructions, 42 cycles, and nothing touched.
TEST_F(DashboardUploads, RaceVblankDriverWithNoPassReturnsAtOnce) {
  gb_reset();
  machine({.passes = 0, .turn = 7, .mask1 = 0xFF, .mask2 = 0xFF, .marker = 1, .left1 = 1}, 6);
  const M68kCpu before = g_cpu;
  const uint64_t a0 = g_cycle_accumulator, i0 = g_native_insn_count;
  const PortLog log = run_traced(0x00E4A0);
  EXPECT_EQ(g_cycle_accumulator - a0, 42u);
  EXPECT_EQ(g_native_insn_count - i0, 1u + 4) << "the call, then the routine's";
  EXPECT_EQ(log.accesses, 0u) << "no bus request, no VDP access";
  EXPECT_EQ(ram16(gram::hud_upload_turn), 7);
  EXPECT_EQ(ram8(kP1 + gram::banner_tiles_left), 1) << "the flush did not run";
  // The low word of D2 comes back as 0 and its upper word is untouched.
  EXPECT_EQ(g_cpu.D[2], before.D[2] & 0xFFFF0000);
}

TEST_F(DashboardUploads, RaceStartUploadSendsEverySlot) {
  for (bool two : {false, true}) {
    SCOPED_TRACE(two);
    gb_reset();
    // Each condition that holds the other driver back is set here, a pass count of 0 and tallies
    // already counted, and the masks name only a few slots. All 28 slots must go out regardless.
    machine({.passes = 0, .turn = 5, .mask1 = 0x11, .mask2 = 0x22, .tally1 = 0x40, .tally2 = 0x80, .two = two}, 7);
    const PortLog log = run_traced(0x00E66A);
    std::vector<uint16_t> words = {0x8134};
    for (int p = 0; p < (two ? 2 : 1); ++p)
      for (int k = 0; k < 28; ++k) slot_words(words, p, k);
    words.push_back(0x8124);
    EXPECT_EQ(log.control, words);
    EXPECT_EQ(log.bus, (std::vector<uint16_t>{0x0100, 0x0000}));
    EXPECT_EQ(ram32(kMask[0]), 0u);
    EXPECT_EQ(ram16(kTally[0]), 0x40 + 1504);
    EXPECT_EQ(ram32(kMask[1]), two ? 0u : 0x22u) << "player 2 untouched in a one-player race";
    EXPECT_EQ(ram16(kTally[1]), two ? 0x80 + 1504 : 0x80);
    EXPECT_EQ(ram8(kP2 + gram::banner_hud_sent), two ? 0xFF : 0x22);
    EXPECT_EQ(ram16(gram::hud_upload_turn), 5) << "the turn is the VBlank driver's alone";
    EXPECT_EQ(g_cpu.D[6], 0xFFFFFFFFu);
    // $10C0 is player 2's slot 0. The comparison works both ways: the block must arrive in a
    // two-player race and must be absent with one player.
    EXPECT_TRUE(vram_holds(0x10C0, slot_source(1, 0), 32) == two);
  }
}

// ---------------------------------------------------------------- flush

TEST_F(DashboardUploads, FlushSendsTheMarkerAndOneBannerTilePerPlayer) {
  const struct {
    const char* what;
    Fixture f;
    // False for the last tile, where only the count goes down. The expected DMA source fields of
    // such a case are not read, so they stand at 0.
    bool rebuilt1;                      // player 1's next tile prepared
    // The first two register words read as one long. For $0A1000 the word address is $50800, hence
    // $95009608 here and $9705 in the next field.
    uint32_t src_after, dma_src_after;  // player 1's +682 and +686 after
    uint16_t dma97_after, vram_after;
    uint32_t command_after;
  } cases[] = {
      {"count 1: the last tile, the request left as it was",
       {.left1 = 1, .banner_src = 0xFF9E00, .banner_vram = 0x3520}, false, 0xFF9E00, 0, 0, 0x3520, 0x75200080},
      {"work-RAM source $FF1234", {.left1 = 2, .banner_src = 0xFF1214, .banner_vram = 0x3520}, true, 0xFF1234, 0x951A9689,
       0x977F, 0x3540, 0x75400080},
      {"VRAM $FFE0 wraps to 0", {.left1 = 3, .banner_src = 0xFF9E00, .banner_vram = 0xFFE0}, true, 0xFF9E20, 0x951096CF,
       0x977F, 0x0000, 0x40000080},
      {"source carries into the high word", {.left1 = 5, .banner_src = 0x0A0FE0, .banner_vram = 0x3520}, true, 0x0A1000,
       0x95009608, 0x9705, 0x3540, 0x75400080},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    gb_reset();
    machine(c.f, 8);
    const uint32_t tile_src = c.f.banner_src;
    const PortLog log = run_traced(0x00E502);
    // The tile sent is the one prepared beforehand; the request moves on to the next tile only
    // after that. The expected words therefore come from the fixture's source and address, not
    // from the values after the call.
    const std::vector<uint16_t> words = {0x9310,
                                         0x9400,
                                         src95(tile_src),
                                         src96(tile_src),
                                         src97(tile_src),
                                         uint16_t(0x4000 | (c.f.banner_vram & 0x3FFF)),
                                         uint16_t(0x0080 | c.f.banner_vram >> 14),
                                         0x8124};
    EXPECT_EQ(log.control, words);
    // The flush only releases the bus. Requesting it is the drivers' part, as their logs show
    // $0100 before $0000.
    EXPECT_EQ(log.bus, (std::vector<uint16_t>{0x0000}));
    // The sources $FF1214 and $0A0FE0 lie outside the patterned RAM, so for them only the control
    // words are compared.
    if (tile_src >= 0xFF9000) {
      EXPECT_TRUE(vram_holds(c.f.banner_vram, tile_src, 16));
    }
    EXPECT_EQ(ram8(kP1 + gram::banner_tiles_left), c.f.left1 - 1);
    EXPECT_EQ(ram32(kP1 + gram::banner_source), c.src_after);
    if (c.rebuilt1) {
      EXPECT_EQ(ram32(kP1 + gram::banner_dma_src), c.dma_src_after);
      EXPECT_EQ(ram16(kP1 + gram::banner_dma_src_high), c.dma97_after);
    } else {
      EXPECT_EQ(ram32(kP1 + gram::banner_dma_src), uint32_t(src95(tile_src)) << 16 | src96(tile_src));
      EXPECT_EQ(ram16(kP1 + gram::banner_dma_src_high), src97(tile_src));
    }
    EXPECT_EQ(ram16(kP1 + gram::banner_vram_addr), c.vram_after);
    EXPECT_EQ(ram32(kP1 + gram::banner_dma_command), c.command_after);
    EXPECT_EQ(ram16(gram::vblank_dma_tally), 0x0010) << "banner tiles are not counted";
    EXPECT_EQ(g_cpu.A[7], kSp) << "the stack word given back";
  }
}

TEST_F(DashboardUploads, FlushMarkerBlockAndTheEmptyPass) {
  // Marker flagged and player 2's banner: the block of 64 words to $21C0 (counted), then player 2's tile.
  gb_reset();
  machine({.marker = 1, .left2 = 4}, 9);
  PortLog log = run_traced(0x00E502);
  const uint32_t ms = 0xFFA800, b2 = 0xFF9F00;
  EXPECT_EQ(log.control, (std::vector<uint16_t>{0x9340, 0x9400, src95(ms), src96(ms), src97(ms), 0x61C0, 0x0080, 0x9310,
                                                0x9400, src95(b2), src96(b2), src97(b2), 0x7760, 0x0080, 0x8124}));
  EXPECT_TRUE(vram_holds(0x21C0, ms, 64));
  EXPECT_TRUE(vram_holds(0x3760, b2, 16));
  // The marker's 64 words add $80 bytes to the tally, while the banner tile sent in the same call
  // adds nothing.
  EXPECT_EQ(ram16(gram::vblank_dma_tally), 0x0010 + 0x80);
  EXPECT_EQ(ram16(gram::lead_marker_changed), 1) << "never cleared here";
  EXPECT_EQ(ram8(kP2 + gram::banner_tiles_left), 3);
  EXPECT_EQ(ram16(kP2 + gram::banner_vram_addr), 0x3780);
  EXPECT_EQ(ram32(kP2 + gram::banner_source), b2 + 32);
  // Nothing pending: no DMA, but DMA disabled and the bus released.
  gb_reset();
  machine({}, 10);
  m68k_write16(0xC00004, 0x8134);
  // With the DMA bit set in the shadow as well, the $8124 expected below shows that the flush
  // clears the bit itself and does not just repeat the shadow.
  gb_ram16(gram::vdp_reg1_shadow, 0x8134);
  log = run_traced(0x00E502);
  EXPECT_EQ(log.control, (std::vector<uint16_t>{0x8124}));
  EXPECT_EQ(log.polls, 0u);
  EXPECT_EQ(log.bus, (std::vector<uint16_t>{0x0000}));
  // $24 is the low byte of $8124, so the disabling write also reached the register.
  EXPECT_EQ(g_machine.vdp.reg[1], 0x24);
  EXPECT_EQ(ram16(gram::vblank_dma_tally), 0x0010);
}

}  // namespace
