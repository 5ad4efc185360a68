// The system library's interrupt handlers, pad routines and DMA routines:
// each translation against its reference listing on the interpreter (same
// fixture, registers, flags, memory, VDP, chip writes), and the values the
// routines must produce.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "cart_guest_sys.h"
#include "guest/boot/sys.h"
#include "guestbench/guestbench.h"
#include "guest/dispatch_table.h"
#include "runtime/bus.h"
#include "runtime/dispatch.h"
#include "runtime/frame.h"
#include "runtime/glue.h"
#include "runtime/machine.h"

extern const GameSpec g_game_spec = gb_game_spec();

namespace {

// The stack top before a handler's frame is pushed, and so the value A7 must have again after its
// RTE.
constexpr uint32_t kSp = 0xFFFE00;
constexpr uint32_t kVdp = 0xC00000;

// Stand-ins of the callees other work translates, doing what the reference
// cartridge's stand-ins do: the random step counts calls at $FF0F00; each
// effect tick logs a tag and A4 (the word at $FF0F02 counts entries of 8
// bytes from $FF0F04).
constexpr uint32_t kStubLog = 0xFF0F00;
void standin_random() {
  GLUE_ENTER();
  m68k_write16(kStubLog, glue_add<16>(m68k_read16(kStubLog), 1));            glue_charge(20);
  GLUE_RTS(0);
}
// Entry n lies at $FF0F04 + 8 * n: the tag word, then A4 as a long at offset 2. The second entry
// is therefore at $FF0F0C with its A4 at $FF0F0E. D6, D7 and A0 are overwritten, as a real callee
// might do, so a handler has to save them itself.
void tick_log(uint16_t tag) {
  GLUE_ENTER();
  g_cpu.D[7] = (g_cpu.D[7] & 0xFFFF0000u) | tag;                             glue_charge(8);
  const uint16_t n = m68k_read16(kStubLog + 2);
  g_cpu.D[6] = (g_cpu.D[6] & 0xFFFF0000u) | uint16_t(n << 3);
  g_cpu.A[0] = kStubLog + 4;
  m68k_write16(g_cpu.A[0] + uint16_t(n << 3), tag);
  m68k_write32(g_cpu.A[0] + uint16_t(n << 3) + 2, g_cpu.A[4]);
  m68k_write16(kStubLog + 2, glue_add<16>(n, 1));                            glue_charge(80);
  GLUE_RTS(0);
}
void standin_psg_tick() { tick_log(0x0010); }
void standin_fm_tick() { tick_log(0x001C); }

constexpr std::array<DispatchEntry, 3> kStandins{{
    {0x004430, standin_random}, {0x070010, standin_psg_tick}, {0x07001C, standin_fm_tick}}};
constexpr auto kBenchTable = guest_merge_tables(kBootSysDispatch, kStandins);

// Loads the reference cartridge and the translations, resets the bench.
void sys_setup() {
  ASSERT_TRUE(gb_setup_cart(kCart_guest_sys_path, kBenchTable.data(), uint32_t(kBenchTable.size())));
}

// Registers with distinct values, A6 on the VDP; the random step and the
// effect ticks run from the cartridge's stand-ins in both modes.
void machine(uint32_t seed = 0x1000) {
  // SR $2000 is supervisor mode with the interrupt mask at 0. A7 is set here, so any frame has to
  // be pushed after this call.
  gb_seed_registers(seed, kSp, 0x2000);
  g_cpu.A[6] = kVdp;
  gb_ram16(0xFF0108, 0x8164);  // register 1 as the game keeps it: display on, interrupts on
  gb_override(0x004430, gb_via_dispatcher<0x004430>);
  gb_override(0x070010, gb_via_dispatcher<0x070010>);
  gb_override(0x07001C, gb_via_dispatcher<0x07001C>);
}

// A handler entered by an interrupt: the frame on the stack, the interrupted
// code's SR.
void interrupt(uint16_t sr = 0x2000) {
  gb_push_exception_frame(sr);
}

uint16_t ram16(uint32_t a) { return gb_peek_ram16(a); }
uint32_t ram32(uint32_t a) { return (uint32_t(ram16(a)) << 16) | ram16(a + 2); }
// Memory is big-endian: an even address is the high byte of its word. For $FF1BA9 the word at
// $FF1BA8 is read and its low byte returned.
uint8_t ram8(uint32_t a) { return uint8_t(ram16(a & ~1u) >> ((a & 1) ? 0 : 8)); }
uint16_t vram16(uint32_t a) { return uint16_t((g_machine.vdp.vram[a] << 8) | g_machine.vdp.vram[a + 1]); }

void pads(uint16_t p1, uint16_t p2) {
  g_machine.bus.pad_buttons[0] = p1;
  g_machine.bus.pad_buttons[1] = p2;
}

// A queue of three entries from RAM sources to VRAM.
void three_entries() {
  // The words count up from $A000, so a value found in VRAM tells which source word it came from:
  // entry 1 starts at $FF6020, which holds $A010.
  for (uint32_t i = 0; i < 0x40; i++) gb_ram16(0xFF6000 + 2 * i, uint16_t(0xA000 + i));
  const uint32_t base = 0xFF0006;
  const uint16_t dest[3] = {0x0000, 0x0400, 0xC010};
  for (int n = 0; n < 3; n++) {
    const uint32_t e = base + 16 * n;
    // The VDP takes DMA sources as word addresses. $FF6020 halves to $7FB010, which the next lines
    // split into the register words $9510, $96B0 and $977F.
    const uint32_t src = (0xFF6000 + 0x20 * n) >> 1;
    gb_ram32(e, 0x93089400);  // 8 words
    gb_ram32(e + 4, 0x95000000 | ((src & 0xFF) << 16) | 0x9600 | ((src >> 8) & 0xFF));
    gb_ram16(e + 8, uint16_t(0x9700 | ((src >> 16) & 0x7F)));
    // A VRAM address is split over two command words: the low 14 bits go in the first, the top two
    // in the second. $C010 becomes $4010 and $0083; bit 7 of the second word asks for DMA.
    gb_ram16(e + 10, uint16_t(0x4000 | (dest[n] & 0x3FFF)));
    gb_ram16(e + 12, uint16_t(0x0080 | (dest[n] >> 14)));
  }
  // Three entries pending, the oldest at offset 0.
  gb_ram32(0xFF0002, 0x00030000);
}

// ---------------------------------------------------------------- translation against the listing

struct DiffCase {
  const char* name;
  uint32_t address;
  std::function<void()> setup;
  bool enter;
};

// The name becomes part of the test's name, so it must be unique in the table and made of
// characters gtest accepts.
std::string case_name(const ::testing::TestParamInfo<DiffCase>& info) { return info.param.name; }
// gtest finds this by overload and prints the name in place of the struct's raw bytes.
void PrintTo(const DiffCase& c, std::ostream* os) { *os << c.name; }

const DiffCase kDiffCases[] = {
    {"bus_request", 0x00119A, [] { machine(); }, false},
    {"bus_request_granted_late", 0x00119A, [] { machine(); g_cpu.D[1] = 0x12348000; }, false},
    {"dma_from_ram", 0x0010EC, [] {
       // Sixteen distinct words, $0000 to $FFFF in steps of $1111, so that a shifted or dropped
       // word would show.
       machine();
       for (uint32_t i = 0; i < 16; i++) gb_ram16(0xFF7000 + 2 * i, uint16_t(0x1111 * i));
       g_cpu.D[0] = 16; g_cpu.D[1] = 0xC020; g_cpu.A[0] = 0xFF7000;
     }, false},
    {"dma_from_rom", 0x0010EC, [] { machine(); g_cpu.D[0] = 0x20; g_cpu.D[1] = 0x0020; g_cpu.A[0] = 0x000200; }, false},
    {"fill", 0x0011CC, [] { machine(); g_cpu.D[0] = 0x40; g_cpu.D[1] = 0x1000; g_cpu.D[2] = 0x1234; }, false},
    {"append", 0x001272, [] {
       machine(); g_cpu.A[0] = 0xFF9F3C; g_cpu.D[0] = 0x0400; g_cpu.D[1] = 0xE000; g_cpu.D[2] = 0x00804000;
     }, false},
    {"append_wraps_in_ring", 0x001272, [] {
       // One entry is pending at offset $F0, so the next slot would be at $100, which wraps to
       // offset 0.
       machine(); gb_ram32(0xFF0002, 0x000100F0); g_cpu.A[0] = 0x012345; g_cpu.D[0] = 0x1234; g_cpu.D[1] = 0x4321;
       g_cpu.D[2] = 0x0080C000;
     }, false},
    {"reset", 0x0012E8, [] { machine(); gb_ram32(0xFF0002, 0x00050030); }, false},
    {"flush_three", 0x0012F0, [] { machine(); three_entries(); }, false},
    {"flush_empty", 0x0012F0, [] { machine(); gb_ram32(0xFF0002, 0x00000040); }, false},
    {"pad_setup", 0x001B60, [] { machine(); }, false},
    {"pad1_all", 0x001BAA, [] { machine(); pads(0x00FF, 0); }, false},
    {"pad1_left_right", 0x001BAA, [] { machine(); pads(BTN_LEFT | BTN_RIGHT | BTN_A, 0); }, false},
    {"pad2_start", 0x001C16, [] { machine(); pads(0, BTN_START | BTN_UP); }, false},
    {"vint_default", 0x01E722, [] { machine(); pads(BTN_B, BTN_C); three_entries(); interrupt(); }, true},
    {"vint_sound_ticks", 0x01EA18, [] { machine(); gb_ram16(0xFF256E, 1); interrupt(); }, true},
    {"vint_sound_quiet", 0x01EA18, [] { machine(); gb_ram16(0xFF256E, 0); interrupt(); }, true},
    {"vint_prerace3", 0x01FCF0, [] { machine(); interrupt(); }, true},
    {"vint_picture", 0x020A16, [] { machine(); gb_ram16(0xFF9F3C, 0x0155); interrupt(); }, true},
    {"vint_split_one", 0x0213D8, [] { machine(); gb_ram16(0xFF2556, 1); interrupt(); }, true},
    {"vint_split_two_10", 0x0213D8, [] {
       machine(); gb_ram16(0xFF189E, 1); gb_ram16(0xFF2556, 1); gb_ram16(0xFF25C4, 0); interrupt();
     }, true},
    {"vint_split_two_11", 0x0213D8, [] {
       machine(); gb_ram16(0xFF189E, 1); gb_ram16(0xFF2556, 1); gb_ram16(0xFF25C4, 1); interrupt();
     }, true},
    {"vint_split_two_01", 0x0213D8, [] {
       // The 2 in the first selector is neither of the values used by the two cases before it, so
       // it takes the branch for "not 1" with a non-zero word.
       machine(); gb_ram16(0xFF189E, 1); gb_ram16(0xFF2556, 2); gb_ram16(0xFF25C4, 1); interrupt();
     }, true},
    {"vint_scroll1", 0x022372, [] { machine(); gb_ram16(0xFF2556, 0x0123); gb_ram16(0xFF2558, 0x0321); interrupt(); }, true},
    {"vint_scroll2", 0x0226B8, [] { machine(); gb_ram16(0xFF2562, 0x0077); gb_ram16(0xFF2564, 0x0088); interrupt(); }, true},
    {"vint_wave", 0x022C0E, [] {
       machine(); gb_ram16(0xFF9F3C, 0x0203); gb_ram16(0xFF9F48, 0xBEEF); interrupt();
     }, true},
    {"vint_password", 0x023C04, [] { machine(); gb_ram32(0xFF2574, 0x00FF5000); interrupt(); }, true},
    {"light_one_player", 0x0049CC, [] { machine(); gb_ram32(0xFF231E, 0x00FF6000); interrupt(); }, true},
    {"light_two_players", 0x0049CC, [] {
       // The new line table is expected from $FF232C, while $FF231E plus the long at $FF2324 gives
       // the address kept for later. All three are set so that each source can be told apart.
       machine(); gb_ram16(0xFF189E, 1); gb_ram32(0xFF231E, 0x00FF6000); gb_ram32(0xFF232C, 0x00FF6800);
       gb_ram32(0xFF2324, 0x00000200); gb_ram8(0xFF2330, 0xFF); gb_ram8(0xFF2331, 0); interrupt();
     }, true},
    {"light_two_players_not_ready", 0x0049CC, [] {
       machine(); gb_ram16(0xFF189E, 1); gb_ram8(0xFF2426, 1); gb_ram32(0xFF231E, 0x00FF6000); interrupt();
     }, true},
    {"hint_vscroll", 0x021472, [] { machine(); g_cpu.A[5] = 0xFF2644; gb_ram16(0xFF2644, 0x00AB); interrupt(); }, true},
    {"hint_vscroll_prerace3", 0x01FD3C, [] { machine(); g_cpu.A[5] = 0xFF2644; interrupt(); }, true},
    {"hint_vscroll_password", 0x023C54, [] { machine(); g_cpu.A[5] = 0xFF5000; interrupt(); }, true},
    {"hint_ring_wrap", 0x022C98, [] { machine(); g_cpu.A[5] = 0xFFA340; interrupt(); }, true},
    {"hint_ring_no_wrap", 0x022C98, [] { machine(); g_cpu.A[5] = 0xFFA33E; interrupt(); }, true},
    {"hint_ring_below", 0x022C98, [] { machine(); g_cpu.A[5] = 0xFF9F00; interrupt(); }, true},
    {"rte_default", 0x01E762, [] { machine(); interrupt(0x2304); }, true},
    {"rte_race", 0x00466C, [] { machine(); interrupt(0x2304); }, true},
};

class BootSysDiff : public ::testing::TestWithParam<DiffCase> {
 protected:
  // If the cartridge fails to load, the fatal failure during SetUp makes gtest skip the test body.
  void SetUp() override { sys_setup(); }
};

TEST_P(BootSysDiff, TranslationMatchesTheListing) {
  const DiffCase& c = GetParam();
  // The string describes what differs between the two runs; empty means agreement.
  EXPECT_EQ(gb_differential(c.address, c.setup, c.enter), "") << c.name;
  // No dispatch miss for any of these routines (or their stand-ins).
  for (uint32_t i = 0; i < g_miss_unique_count && i < kMissListSize; i++)
    for (const DispatchEntry& e : kBenchTable) EXPECT_NE(g_miss_unique_addrs[i], e.address) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Routines, BootSysDiff, ::testing::ValuesIn(kDiffCases), case_name);

// ---------------------------------------------------------------- front-end handlers

struct HandlerCase {
  uint32_t address;
  bool keeps_a5;  // false: the line-scroll partners leave A5 for the line handler
  bool random;    // calls the random step
};

// The flags are the expected behaviour of each handler, so a change to what a handler saves or
// calls has to be matched here.
const HandlerCase kHandlers[] = {
    {0x01E722, true, true},  {0x022372, true, true},  {0x0226B8, true, true},
    {0x01EA18, true, true},  {0x020A16, true, false}, {0x01FCF0, false, false},
    {0x0213D8, false, false}, {0x022C0E, false, true}, {0x023C04, false, false},
};

void PrintTo(const HandlerCase& h, std::ostream* os) { *os << std::hex << h.address; }

class FrontEndHandler : public ::testing::TestWithParam<HandlerCase> {
 protected:
  void SetUp() override { sys_setup(); }
};

// Everything the nine handlers have in common is checked at one entry each; only A5 and the random
// step depend on the table.
TEST_P(FrontEndHandler, OneInterruptCountsReadsPadsFlushesAndRestoresRegisters) {
  const HandlerCase& h = GetParam();
  machine(0x2000);
  // One count wraps $FFFF to 0. A handler that doesn't count leaves $FFFF, and one that counts
  // twice leaves 1.
  gb_ram16(0xFF01C6, 0xFFFF);
  pads(BTN_START | BTN_RIGHT, BTN_A | BTN_DOWN);
  three_entries();
  // The password handler takes a pointer from this long; setting it for every handler lets them
  // share one fixture.
  gb_ram32(0xFF2574, 0x00FF5000);
  // Copied before the frame is pushed, so it holds the interrupted code's registers, which the
  // handler must give back in full.
  const M68kCpu before = g_cpu;
  interrupt(0x2000);
  const uint64_t cycles_before = gb_cycles();
  ASSERT_EQ(gb_enter(h.address, GB_TRANSLATED), 0);
  for (int i = 0; i < 8; i++) EXPECT_EQ(g_cpu.D[i], before.D[i]) << "D" << i;
  for (int i = 0; i < 7; i++) {
    // These handlers leave A5 on the first entry for the line handler, which advances it from line
    // to line.
    if (i == 5 && !h.keeps_a5) continue;
    EXPECT_EQ(g_cpu.A[i], before.A[i]) << "A" << i;
  }
  EXPECT_EQ(g_cpu.A[7], kSp);
  EXPECT_EQ(g_cpu.SR, 0x2000);
  EXPECT_EQ(ram16(0xFF01C6), 0u);
  EXPECT_EQ(ram8(0xFF1BA9), 0x88);  // Start, Right
  EXPECT_EQ(ram8(0xFF2001), 0x42);  // A, Down
  EXPECT_EQ(ram16(0xFF0002), 0u);   // nothing pending
  EXPECT_EQ(ram16(0xFF0F00), h.random ? 1u : 0u);
  EXPECT_EQ(vram16(0x0400), 0xA010u);  // the queue's second entry reached VRAM
  // The busy wait alone is 961 passes at 10 cycles.
  EXPECT_GE(gb_cycles() - cycles_before, 9610u);
}

std::string handler_name(const ::testing::TestParamInfo<HandlerCase>& info) {
  char s[16];
  // The letter and six hex digits take seven characters, for example h01E722.
  snprintf(s, sizeof s, "h%06X", info.param.address);
  return s;
}

INSTANTIATE_TEST_SUITE_P(NineHandlers, FrontEndHandler, ::testing::ValuesIn(kHandlers), handler_name);

// The handler's wait can be charged in one span or pass by pass. Both ways must cost the same and
// leave the same machine, or timing would depend on which one was available.
TEST(BootSysHandlers, BusyWaitChargesTheSameWithAndWithoutARegisterSpan) {
  sys_setup();
  machine();
  interrupt();
  // The unsigned 32-bit difference stays right even if the counter wraps between the two readings.
  const uint32_t c0 = gb_cycles();
  gb_enter(0x01E722, GB_TRANSLATED);
  const uint32_t with_span = gb_cycles() - c0;
  const GbState fast = gb_capture();

  gb_reset();
  machine();
  interrupt();
  gb_refuse_spans();
  // Confirms that a span as long as the whole wait, 961 passes of 10 cycles, is now refused.
  ASSERT_EQ(duravur_native_register_span_ready(9610), 0);
  const uint32_t c1 = gb_cycles();
  const uint64_t spans = g_native_span_count;
  gb_enter(0x01E722, GB_TRANSLATED);
  gb_allow_spans();
  EXPECT_EQ(gb_cycles() - c1, with_span);
  // An unchanged span count shows that the second run really took the pass-by-pass way.
  EXPECT_EQ(g_native_span_count, spans);
  EXPECT_EQ(gb_diff(fast, gb_capture()), "");
}

TEST(BootSysHandlers, SplitScreenPicksTheLineTable) {
  struct Case {
    uint16_t two_players, first, second;
    uint32_t a5;       // 0: A5 unchanged
    int32_t vsram0;    // -1: not written
  };
  // With two players the table address is $FF4BA0, plus $200 if the first selector is 1, plus $400
  // if the second is 1: both set give $FF51A0. With one player A5 stays as it was and the first
  // selector picks the scroll value instead, 1 for 0 and 2 for $0100.
  const Case cases[] = {
      {0, 1, 0, 0, 0x0000},     {0, 2, 0, 0, 0x0100},     {1, 1, 0, 0xFF4DA0, -1},
      {1, 0, 0, 0xFF4BA0, -1},  {1, 1, 1, 0xFF51A0, -1},  {1, 0, 1, 0xFF4FA0, -1},
  };
  for (const Case& c : cases) {
    sys_setup();
    machine();
    // A marker that no case expects to be written, so "not written" can be told from a written 0.
    g_machine.vdp.vsram[0] = 0x0777;
    gb_ram16(0xFF189E, c.two_players);
    gb_ram16(0xFF2556, c.first);
    gb_ram16(0xFF25C4, c.second);
    const uint32_t a5 = g_cpu.A[5];
    interrupt();
    gb_enter(0x0213D8, GB_TRANSLATED);
    EXPECT_EQ(g_cpu.A[5], c.a5 ? c.a5 : a5) << c.two_players << c.first << c.second;
    EXPECT_EQ(g_machine.vdp.vsram[0], c.vsram0 < 0 ? 0x0777 : c.vsram0) << c.two_players << c.first << c.second;
  }
}

TEST(BootSysHandlers, WaveStartsAtTheChosenEntryAndSwitchesToAutoIncrementFour) {
  sys_setup();
  machine();
  gb_ram16(0xFF9F3C, 0x0203);
  gb_ram16(0xFF9F48, 0xBEEF);
  interrupt();
  gb_enter(0x022C0E, GB_TRANSLATED);
  // The handler sends the word at $FF9F48 itself and leaves A5 on the next one for the line
  // handler.
  EXPECT_EQ(g_cpu.A[5], 0xFF9F4Au);
  // The RAM copy of VDP register 15 must agree with the chip's own value checked below; $8F04 is
  // the register write that sets it to 4.
  EXPECT_EQ(ram16(0xFF0124), 0x8F04u);
  EXPECT_EQ(g_machine.vdp.vsram[0], 0x0203u);
  EXPECT_EQ(vram16(0xAC00), 0xBEEFu);
  // With an increment of 4, each later data word lands four bytes further on in VRAM, so the line
  // handler needs no address command of its own.
  EXPECT_EQ(g_machine.vdp.reg[15], 4u);
  // A line counter of 0 makes the VDP raise its line interrupt on every line.
  EXPECT_EQ(g_machine.vdp.reg[10], 0u);
}

TEST(BootSysHandlers, SoundHandlerTicksPsgThenFmOnlyWhenAsked) {
  // The value 3 shows that any non-zero word asks for the ticks, not just 1.
  for (uint16_t flag : {uint16_t(0), uint16_t(3)}) {
    sys_setup();
    machine();
    gb_ram16(0xFF256E, flag);
    interrupt();
    gb_enter(0x01EA18, GB_TRANSLATED);
    if (!flag) {
      EXPECT_EQ(ram16(0xFF0F02), 0u);
      continue;
    }
    // A fatal check, because the entries read below have no meaning unless both ticks were logged.
    ASSERT_EQ(ram16(0xFF0F02), 2u);
    EXPECT_EQ(ram16(0xFF0F04), 0x0010u);  // PSG tick first, with A4 on its record
    EXPECT_EQ(ram32(0xFF0F06), 0xFF8622u);
    EXPECT_EQ(ram16(0xFF0F0C), 0x001Cu);
    EXPECT_EQ(ram32(0xFF0F0E), 0xFF862Eu);
  }
}

TEST(BootSysHandlers, LightPathRearmsTheLineTableOnly) {
  sys_setup();
  machine();
  gb_ram16(0xFF189E, 1);
  gb_ram32(0xFF231E, 0x00FF6000);
  gb_ram32(0xFF232C, 0x00FF6800);
  gb_ram32(0xFF2324, 0x00000200);
  gb_ram8(0xFF2330, 0xFF);
  gb_ram8(0xFF2331, 0x00);
  // An arbitrary count that must stay as it is: this handler leaves the blank counter alone,
  // unlike the front-end ones.
  gb_ram16(0xFF01C6, 7);
  const M68kCpu before = g_cpu;
  interrupt(0x2300);
  gb_enter(0x0049CC, GB_TRANSLATED);
  EXPECT_EQ(g_cpu.A[5], 0xFF6800u);
  // The base $FF6000 plus the offset $200.
  EXPECT_EQ(ram32(0xFF01E6), 0xFF6200u);
  EXPECT_EQ(ram16(0xFF01C6), 7u);  // not counted
  for (int i = 0; i < 8; i++) EXPECT_EQ(g_cpu.D[i], before.D[i]);
  for (int i : {0, 1, 2, 3, 4, 6}) EXPECT_EQ(g_cpu.A[i], before.A[i]);
  EXPECT_EQ(g_machine.vdp.reg[0], 0x14u);
  // $64 is the low byte of the kept word $8164: display and vertical interrupt on, DMA off.
  EXPECT_EQ(g_machine.vdp.reg[1], 0x64u);
  EXPECT_EQ(g_cpu.SR, 0x2300);
}

// ---------------------------------------------------------------- line handlers

TEST(BootSysLineHandlers, RingSendsThenWrapsAfterItsLastEntry) {
  struct Case {
    uint32_t a5, sent_from, a5_after;
  };
  // The ring runs from $FF9F42 to $FFA340, 512 words. A5 at $FFA342 also goes to $FF9F42, which
  // shows that the wrap loads the start address: subtracting the ring's $400 bytes from the
  // advanced $FFA344 would give $FF9F44. An address below the ring simply advances.
  const Case cases[] = {
      {0xFFA340, 0xFFA340, 0xFF9F42},
      {0xFFA342, 0xFFA342, 0xFF9F42},
      {0xFFA33E, 0xFFA33E, 0xFFA340},
      {0xFF9F00, 0xFF9F00, 0xFF9F02},
  };
  for (const Case& c : cases) {
    sys_setup();
    machine();
    g_cpu.A[5] = c.a5;
    gb_ram16(c.sent_from, 0x5A5A);
    // The handler writes only the data port, so the test has to give the VDP its destination
    // first.
    m68k_write32(kVdp + 4, 0x40000003);  // VRAM write at $C000
    const M68kCpu before = g_cpu;
    interrupt();
    gb_enter(0x022C98, GB_TRANSLATED);
    EXPECT_EQ(g_cpu.A[5], c.a5_after) << std::hex << c.a5;
    EXPECT_EQ(vram16(0xC000), 0x5A5Au) << std::hex << c.a5;
    EXPECT_EQ(g_cpu.D[0], before.D[0]);
    EXPECT_EQ(g_cpu.A[0], before.A[0]);
    EXPECT_EQ(g_cpu.A[1], before.A[1]);
  }
}

TEST(BootSysLineHandlers, VerticalScrollStepWritesVsramZeroAndAdvances) {
  // Three handlers at different addresses share one contract: send one word from A5, advance A5 by
  // 2 and leave the data registers alone.
  for (uint32_t entry : {0x021472u, 0x01FD3Cu, 0x023C54u}) {
    sys_setup();
    machine();
    g_cpu.A[5] = 0xFF2644;
    gb_ram16(0xFF2644, 0x0123);
    // The command for a VSRAM write at address 0, which the handler relies on already being in
    // force.
    m68k_write32(kVdp + 4, 0x40000010);
    const M68kCpu before = g_cpu;
    interrupt();
    gb_enter(entry, GB_TRANSLATED);
    EXPECT_EQ(g_machine.vdp.vsram[0], 0x0123u);
    EXPECT_EQ(g_cpu.A[5], 0xFF2646u);
    for (int i = 0; i < 8; i++) EXPECT_EQ(g_cpu.D[i], before.D[i]);
  }
}

// ---------------------------------------------------------------- pads

TEST(BootSysPads, ButtonsToThePadByte) {
  struct Case {
    uint16_t buttons;
    uint8_t byte;
  };
  // Opposite directions can't both be reported: Right wins over Left and Down over Up. All eight
  // buttons therefore give $FF less $04 and $01, which is $FA.
  const Case cases[] = {
      {0, 0x00},
      {0x00FF, 0xFA},
      {BTN_LEFT | BTN_RIGHT, 0x08},
      {BTN_LEFT, 0x04},
      {BTN_UP | BTN_DOWN, 0x02},
      {BTN_UP, 0x01},
      {BTN_START, 0x80},
      {BTN_A, 0x40},
      {BTN_C, 0x20},
      {BTN_B, 0x10},
  };
  for (int port = 0; port < 2; port++) {
    // A six-button pad has to give the same byte as a three-button one, even with its extra
    // buttons held.
    for (bool six : {false, true}) {
      for (const Case& c : cases) {
        sys_setup();
        machine();
        g_machine.bus.pad_six_button[port] = six ? 1 : 0;
        g_machine.bus.pad_buttons[port] = uint16_t(c.buttons | (six ? 0x0F00 : 0));  // X Y Z Mode never read
        const uint32_t d1 = g_cpu.D[1];
        gb_call(port ? 0x001C16 : 0x001BAA, GB_TRANSLATED);
        // Compares the whole long, so the upper 24 bits of D0 must be cleared as well.
        EXPECT_EQ(g_cpu.D[0], c.byte) << "port " << port << " buttons " << c.buttons;
        EXPECT_EQ(g_cpu.D[1], d1);
        EXPECT_EQ(g_machine.bus.io_data[port], 0x40);  // TH left high
        EXPECT_EQ(g_machine.bus.z80_busreq, 0);        // bus released
        EXPECT_EQ(g_cpu.SR, 0x2000);
      }
    }
  }
}

TEST(BootSysPads, SetUpDrivesThLowOnBothPorts) {
  sys_setup();
  machine();
  gb_call(0x001B60, GB_TRANSLATED);
  // Bit 6 of the control register makes TH an output; without it the level in the data register
  // would not drive the line.
  EXPECT_EQ(g_machine.bus.io_ctrl[0] & 0x40, 0x40);
  EXPECT_EQ(g_machine.bus.io_ctrl[1] & 0x40, 0x40);
  EXPECT_EQ(g_machine.bus.io_data[0] & 0x40, 0);
  EXPECT_EQ(g_machine.bus.io_data[1] & 0x40, 0);
  EXPECT_EQ(g_machine.bus.z80_busreq, 0);
  EXPECT_EQ(g_cpu.SR, 0x2000);
  EXPECT_EQ(g_cpu.D[1], 0x10101000u + 0x11111111u);
}

// ---------------------------------------------------------------- DMA and the queue

TEST(BootSysDma, AppendStoresTheRegisterWordsAndCommands) {
  sys_setup();
  machine();
  g_cpu.A[0] = 0xFF9F3C;
  g_cpu.D[0] = 0x0400;
  g_cpu.D[1] = 0xE000;
  g_cpu.D[2] = 0x00804000;
  gb_call(0x001272, GB_TRANSLATED);
  // The length $0400 is split over $93 (low byte $00) and $94 (high byte $04). The source $FF9F3C
  // halves to $7FCF9E, which gives $959E, $96CF and $977F.
  EXPECT_EQ(ram32(0xFF0006), 0x93009404u);
  EXPECT_EQ(ram32(0xFF000A), 0x959E96CFu);
  EXPECT_EQ(ram16(0xFF000E), 0x977Fu);
  // D2 supplies the fixed command bits, $4000 for the first word and $0080 for the second. The
  // address $E000 adds $2000 to the first and its top two bits, 3, to the second.
  EXPECT_EQ(ram16(0xFF0010), 0x6000u);
  EXPECT_EQ(ram16(0xFF0012), 0x0083u);
  EXPECT_EQ(g_cpu.A[1], 0xFF0010u);
  // An append raises only the count; the offset stays on the oldest entry until a flush.
  EXPECT_EQ(ram32(0xFF0002), 0x00010000u);
}

TEST(BootSysDma, RingOffsetWrapsAndTheFlushLeavesItAfterTheLastEntry) {
  sys_setup();
  machine();
  // The next slot is offset + 16 * count, kept to 8 bits: $F0 + $10 wraps to 0.
  gb_ram32(0xFF0002, 0x000100F0);
  g_cpu.D[0] = 1;
  g_cpu.D[2] = 0x00804000;
  gb_call(0x001272, GB_TRANSLATED);
  EXPECT_EQ(ram16(0xFF0006), 0x9301u);  // slot at offset 0, not past the ring

  gb_call(0x0012E8, GB_TRANSLATED);
  EXPECT_EQ(ram32(0xFF0002), 0u);
  for (int i = 0; i < 3; i++) {
    g_cpu.D[0] = 4;
    g_cpu.D[1] = uint32_t(0x100 * i);
    g_cpu.D[2] = 0x00804000;
    g_cpu.A[0] = 0xFF6000;
    gb_call(0x001272, GB_TRANSLATED);
  }
  gb_call(0x0012F0, GB_TRANSLATED);
  // The flush moves the offset past the three entries it sent, 3 * 16 = $30, and clears the count.
  EXPECT_EQ(ram32(0xFF0002), 0x00000030u);
  g_cpu.D[0] = 4;
  gb_call(0x001272, GB_TRANSLATED);
  // The queue goes on from there instead of starting again: $FF0006 + $30 = $FF0036.
  EXPECT_EQ(ram16(0xFF0036), 0x9304u);
}

TEST(BootSysDma, EmptyFlushTouchesNothing) {
  sys_setup();
  machine();
  // The offset is non-zero with nothing pending, so a flush that reset it would be noticed.
  gb_ram32(0xFF0002, 0x00000040);
  gb_ram16(0xFF0108, 0x8164);
  // The bus is already requested beforehand, so a flush that took and released it would leave 0
  // here.
  g_machine.bus.z80_busreq = 1;
  const uint8_t reg1 = g_machine.vdp.reg[1];
  gb_call(0x0012F0, GB_TRANSLATED);
  EXPECT_EQ(ram32(0xFF0002), 0x00000040u);
  EXPECT_EQ(ram16(0xFF0108), 0x8164u);
  EXPECT_EQ(g_machine.vdp.reg[1], reg1);
  EXPECT_EQ(g_machine.bus.z80_busreq, 1);
}

// Seventeen appends before a flush: the 17th lands in the first entry's slot,
// the first is never sent and the 17th is sent twice.
TEST(BootSysDma, SeventeenthAppendOverwritesTheOldestPendingEntry) {
  sys_setup();
  machine();
  gb_call(0x0012E8, GB_TRANSLATED);
  // Each source word holds $100 plus its index, so the value in VRAM names the append that sent
  // it.
  for (uint32_t i = 0; i < 0x200; i++) gb_ram16(0xFF6000 + 2 * i, uint16_t(0x100 + i));
  for (int n = 0; n < 17; n++) {
    g_cpu.D[0] = 1;
    g_cpu.D[1] = uint32_t(0x2000 + 2 * n);  // one word each to its own VRAM word
    g_cpu.D[2] = 0x00804000;
    g_cpu.A[0] = uint32_t(0xFF6000 + 2 * n);
    gb_call(0x001272, GB_TRANSLATED);
  }
  // The count is not held at sixteen, the number of slots; it goes on to 17.
  EXPECT_EQ(ram16(0xFF0002), 17u);
  // Count the DMA starts: the VDP's writes to VRAM $2000 (entry 0) and $2020 (entry 16).
  gb_ram16(0xFF6000, 0x0100);
  // With the target area cleared, a zero at $2000 means that nothing was sent there.
  std::memset(g_machine.vdp.vram + 0x2000, 0, 0x40);
  gb_call(0x0012F0, GB_TRANSLATED);
  EXPECT_EQ(vram16(0x2000), 0u);        // the first entry was never sent
  EXPECT_EQ(vram16(0x2020), 0x0110u);   // the 17th was
  EXPECT_EQ(vram16(0x2002), 0x0101u);   // the others as queued
  // Seventeen entries move the offset by $110, which wraps to $10.
  EXPECT_EQ(ram32(0xFF0002), 0x00000010u);
}

TEST(BootSysDma, ImmediateDmaCommandsAndRegisters) {
  struct Case {
    uint16_t dest, first, second;
  };
  // $C000 has no bits in the low 14, so the first word stays $4000 and the top two bits make the
  // second $0083. $0020 fits in the first word, which leaves the second at $0080.
  const Case cases[] = {{0xC000, 0x4000, 0x0083}, {0x0020, 0x4020, 0x0080}};
  for (const Case& c : cases) {
    sys_setup();
    machine();
    for (uint32_t i = 0; i < 8; i++) gb_ram16(0xFF7000 + 2 * i, uint16_t(0x7700 + i));
    gb_ram16(0xFF0108, 0x8164);
    g_cpu.D[0] = 8;
    g_cpu.D[1] = c.dest;
    g_cpu.A[0] = 0xFF7000;
    const uint32_t d1 = g_cpu.D[1], a0 = g_cpu.A[0];
    gb_call(0x0010EC, GB_TRANSLATED);
    // The second command word, the one with the DMA bit, stays in its work RAM cell after the
    // transfer.
    EXPECT_EQ(ram16(0xFF0000), c.second);
    EXPECT_EQ(vram16(c.dest), 0x7700u);
    EXPECT_EQ(g_cpu.D[0], 0u);
    // D2 is a scratch register here: its low word ends as the last source register word, $977F for
    // work RAM.
    EXPECT_EQ(g_cpu.D[2] & 0xFFFF, 0x977Fu);
    EXPECT_EQ(g_cpu.D[1], d1);
    EXPECT_EQ(g_cpu.A[0], a0);
    EXPECT_EQ(ram16(0xFF0108), 0x8164u);  // DMA bit set, then cleared
    EXPECT_EQ(g_machine.bus.z80_busreq, 0);
    EXPECT_EQ(g_cpu.SR, 0x2000);
  }
}

TEST(BootSysDma, FillRepeatsTheByteAndLeavesD2Masked) {
  sys_setup();
  machine();
  g_cpu.D[0] = 0x10;
  g_cpu.D[1] = 0x3000;
  g_cpu.D[2] = 0xABCD1234;
  gb_call(0x0011CC, GB_TRANSLATED);
  // The low byte of D2, $34, is doubled into both halves of the word; the $12 above it has no
  // effect on the fill.
  EXPECT_EQ(ram16(0xFF0000), 0x3434u);
  EXPECT_EQ(g_cpu.D[2], 0xABCD0034u);
  EXPECT_EQ(g_cpu.D[0] & 0xFFFF, 0u);
  EXPECT_EQ(g_machine.vdp.vram[0x3005], 0x34);
  // The auto-increment must be back at 2 after the fill, since later word writes count on it.
  EXPECT_EQ(g_machine.vdp.reg[15], 2u);
}

TEST(BootSysDma, BusRequestKeepsD1AndLeavesTheBusRequested) {
  sys_setup();
  machine();
  g_cpu.D[1] = 0x55AA1234;
  gb_call(0x00119A, GB_TRANSLATED);
  EXPECT_EQ(g_cpu.D[1], 0x55AA1234u);
  // The caller gets the bus still requested and has to release it when its own work is done.
  EXPECT_EQ(g_machine.bus.z80_busreq, 1);
}

}  // namespace
