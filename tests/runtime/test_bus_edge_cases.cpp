// The memory map's and the VDP ports' edge cases as one table: each row sets
// up a freshly powered-on machine, acts, and checks the outcome.
#include <gtest/gtest.h>

#include <cstring>

#include "runtime/bus.h"
#include "runtime/chipwrite.h"
#include "runtime/cpu.h"
#include "runtime/machine.h"
#include "runtime/vdp.h"

namespace {

// Runs a table of small cases against the one global machine to check address wraps, odd accesses,
// timer expiry and VDP port commands. Most cases drive the machine through bus reads and writes,
// then inspect registers, memory or counters directly. Because that state is shared, the runner
// calls fresh() before each row and once after the last. ctrl() and data() send words to the two
// VDP ports, and dma_stall() builds on ctrl() to time a transfer.
DuravurBus* const B = &g_machine.bus;
DuravurVdp* const V = &g_machine.vdp;

// Work RAM is wiped here but g_rom is not touched directly, so a case that plants ROM bytes must
// zero them again itself.
void fresh() {
  duravur_machine_power_on();
  memset(g_ram, 0, sizeof g_ram);
  g_audio_cycle_counter = 0;
  g_68k_stamp_rebase = 0;
  g_snd_frame = 0;
  g_second_z80 = 0;
  g_z80_route_fn = nullptr;
  g_chip_routing_dual = 0;
  g_native_register_budget = {0, 0, 0, 1, 0, 0};
  s_main_cpu_stalls = 0;
  chipwrite_clear();
}

void ctrl(uint16_t w) { gbus_write16(B, 0xC00004, w); }
void data(uint16_t w) { gbus_write16(B, 0xC00000, w); }
uint16_t vram_word(uint16_t a) { return uint16_t(V->vram[a] << 8 | V->vram[a + 1]); }

// DMA of `words` words from work RAM $FF0000 to VRAM 0 with register 1 and 12 as given.
uint32_t dma_stall(uint8_t reg1, uint8_t reg12, bool vblank) {
  V->vblank = vblank;
  // Bit 4 of register 1 enables DMA, so it is forced on whatever display setting the caller
  // passes.
  ctrl(uint16_t(0x8100 | reg1 | 0x10));
  ctrl(uint16_t(0x8C00 | reg12));
  ctrl(0x9364);  // 100 words
  ctrl(0x9400);
  ctrl(0x9500);
  ctrl(0x9600);
  ctrl(0x977F);  // source $FF0000
  const uint32_t before = g_audio_cycle_counter;
  // The counter is sampled after the register setup, so only the command pair is timed; bit 7 of
  // its second word starts the transfer.
  ctrl(0x4000);
  ctrl(0x0080);
  return g_audio_cycle_counter - before;
}

struct EdgeCase {
  const char* name;
  // A plain function pointer: the lambdas capture nothing and reach the machine through B, V and
  // the globals.
  void (*run)();
};

const EdgeCase kEdgeCases[] = {
    {"word read at an odd RAM address and at $FFFFFF",
     [] {
       g_ram[0x0001] = 0x11;
       g_ram[0x0002] = 0x22;
       g_ram[0xFFFF] = 0xAA;
       g_ram[0x0000] = 0xBB;
       EXPECT_EQ(gbus_read16(B, 0xFF0001), 0x1122);
       EXPECT_EQ(gbus_read16(B, 0xFFFFFF), 0xAABB);
     }},
    {"word read at an odd ROM address",
     [] {
       g_rom[0x1001] = 0x12;
       g_rom[0x1002] = 0x34;
       EXPECT_EQ(gbus_read16(B, 0x001001), 0x1234);
       g_rom[0x1001] = g_rom[0x1002] = 0;
     }},
    {"window read and write at sram_end wrap to its first byte",
     [] {
       B->sram_enabled = B->sram_mapped = 1;
       B->sram_start = 0x200000;
       B->sram_end = 0x20000F;
       B->sram_size = 16;
       B->sram[0] = 0x5A;
       // The 16-byte window ends at index 15, so the word's high byte comes from sram[15] and its
       // low byte from sram[0]: $A5, $5A.
       B->sram[15] = 0xA5;
       EXPECT_EQ(gbus_read16(B, 0x20000F), 0xA55A);
       gbus_write16(B, 0x20000F, 0x1234);
       EXPECT_EQ(B->sram[15], 0x12);
       EXPECT_EQ(B->sram[0], 0x34);
     }},
    {"$A02000-$A03FFF reads the YM2612 status; writes there are dropped",
     [] {
       B->ym.status = 2;
       EXPECT_EQ(gbus_read16(B, 0xA02000), 0x0202);
       EXPECT_EQ(gbus_read16(B, 0xA03FFE), gbus_read16(B, 0xA04000));
       gbus_write16(B, 0xA02000, 0x2A2A);
       EXPECT_EQ(chipwrite_pending(), 0u);
     }},
    {"$A11100 reads granted right after $0100 is written",
     [] {
       gbus_write16(B, 0xA11100, 0x0100);
       EXPECT_EQ(gbus_read16(B, 0xA11100), 0x0000);
     }},
    {"reset 1 then 0 sets the edge; 0 twice does not",
     [] {
       gbus_write16(B, 0xA11200, 0x0100);
       gbus_write16(B, 0xA11200, 0x0000);
       EXPECT_EQ(B->z80_reset_edge, 1);
       // The flag is cleared by hand so that the second write of 0 could set it again only if it
       // were wrongly taken as an edge.
       B->z80_reset_edge = 0;
       gbus_write16(B, 0xA11200, 0x0000);
       EXPECT_EQ(B->z80_reset_edge, 0);
     }},
    {"word write to Z80 RAM stores its high byte; byte write to $A00001",
     [] {
       gbus_write16(B, 0xA00000, 0xABCD);
       gbus_write8(B, 0xA00001, 0xEF);
       EXPECT_EQ(B->z80_ram[0], 0xAB);
       EXPECT_EQ(B->z80_ram[1], 0xEF);
     }},
    {"pad_th_count stops at 255",
     [] {
       B->pad_six_button[0] = 1;
       // 260 high-low pairs go past 255, so a byte counter that wrapped would end at a small
       // value.
       for (int i = 0; i < 260; ++i) {
         gbus_write8(B, 0xA10003, 0x40);
         gbus_write8(B, 0xA10003, 0x00);
       }
       EXPECT_EQ(B->pad_th_count[0], 255);
     }},
    {"timer B: $26 = $F0, $27 = $0A overflows after 16 x 16,128 clocks; $27 bit 5 clears it",
     [] {
       gbus_write8(B, 0xA04000, 0x26);
       gbus_write8(B, 0xA04001, 0xF0);
       gbus_write8(B, 0xA04000, 0x27);
       gbus_write8(B, 0xA04001, 0x0A);
       // 16 x 16,128 = 258,048 clocks; divided by 7 that is exactly 36,864 cycles, so the counter
       // is set to 36,863 and the next cycle must raise the flag.
       g_audio_cycle_counter = 16 * 16128 / 7 - 1;  // one cycle before the expiry
       EXPECT_EQ(gbus_read16(B, 0xA04000) & 0xFF, 0);
       g_audio_cycle_counter += 1;
       EXPECT_EQ(gbus_read16(B, 0xA04000) & 0xFF, 2);
       // Register $27 is still selected from the earlier address write, so the data byte alone is
       // enough.
       gbus_write8(B, 0xA04001, 0x2A);
       EXPECT_EQ(gbus_read16(B, 0xA04000) & 0xFF, 0);
     }},
    {"byte write of $80 to $C00005 writes the control word $8080",
     [] {
       gbus_write8(B, 0xC00005, 0x80);
       EXPECT_EQ(V->reg[0], 0x80);
       EXPECT_EQ(V->code, 0);
       EXPECT_EQ(V->cmd_pending, 0);
     }},
    {"$8F02 sets register 15 and clears the code; $9F00 changes nothing",
     [] {
       // A nonzero code is planted first, so that the clearing by the register write can be seen.
       V->code = 5;
       ctrl(0x8F02);
       EXPECT_EQ(V->reg[15], 2);
       EXPECT_EQ(V->code, 0);
       uint8_t before[24];
       memcpy(before, V->reg, 24);
       // Bits 8-12 select register 31, past the 24 that are compared.
       ctrl(0x9F00);
       EXPECT_EQ(memcmp(before, V->reg, 24), 0);
     }},
    {"$4000, $0000 then $1234 stores $12, $34 and advances to 2",
     [] {
       ctrl(0x4000);
       ctrl(0x0000);
       data(0x1234);
       EXPECT_EQ(vram_word(0), 0x1234);
       EXPECT_EQ(V->addr, 2);
     }},
    {"a data write at an odd address lands byte-swapped",
     [] {
       ctrl(0x4001);
       ctrl(0x0000);
       data(0x1234);
       // The high byte $12 goes to address 1 and the low byte $34 to address 0, so the pair stays
       // inside the same aligned word.
       EXPECT_EQ(vram_word(0), 0x3412);
     }},
    {"CRAM write $0ABC stores $0AAC in entry 0",
     [] {
       ctrl(0xC000);
       ctrl(0x0000);
       data(0x0ABC);
       // Each colour component keeps its upper three bits: $0ABC & $0EEE = $0AAC.
       EXPECT_EQ(V->cram[0], 0x0AAC);
     }},
    {"VSRAM write at $50 is dropped and reads 0",
     [] {
       // $50 is 80, the first byte past the 40 scroll words.
       ctrl(0x4050);
       ctrl(0x0010);
       data(0x0123);
       ctrl(0x0050);
       ctrl(0x0010);
       EXPECT_EQ(gbus_read16(B, 0xC00000), 0);
       for (uint16_t s : V->vsram) EXPECT_EQ(s, 0);
     }},
    {"fill of length 4, increment 1, at $100 with $AB00",
     [] {
       ctrl(0x8114);
       ctrl(0x8F01);
       ctrl(0x9304);
       ctrl(0x9400);
       ctrl(0x9780);
       ctrl(0x4100);
       ctrl(0x0080);
       // This write starts the fill. The word itself lands first, $AB at $100 and $00 at $101, and
       // the address moves to $101. Four fill bytes of $AB then go to each address with its low
       // bit flipped: $100, $103, $102, $105. $104 is never written, and the address ends at $105.
       data(0xAB00);
       const uint8_t expect[6] = {0xAB, 0x00, 0xAB, 0xAB, 0x00, 0xAB};
       EXPECT_EQ(memcmp(&V->vram[0x100], expect, 6), 0);
       EXPECT_EQ(V->addr, 0x105);
     }},
    {"100-word DMA in H40 with the display on charges 2,711 cycles; display off 238",
     [] {
       // Both figures are 100 x 488 cycles per line, divided by 18 and by 205 and rounded down.
       // Bit 6 of register 1 turns the display on.
       EXPECT_EQ(dma_stall(0x40, 0x81, false), 2711u);
       EXPECT_EQ(dma_stall(0x00, 0x81, false), 238u);
     }},
    {"DMA source crossing a 128 KiB boundary continues at the block's start",
     [] {
       g_ram[0xFFFE] = 0x12;
       g_ram[0xFFFF] = 0x34;
       g_rom[0] = 0x99;  // the next block after $FFFFFF must not be read
       ctrl(0x8114);
       ctrl(0x8F02);
       ctrl(0x9302);
       ctrl(0x9400);
       ctrl(0x95FF);  // source $FFFFFE: the last word of $FE0000-$FFFFFF
       ctrl(0x96FF);
       ctrl(0x977F);
       ctrl(0x4000);
       ctrl(0x0080);
       EXPECT_EQ(vram_word(0), 0x1234);
       EXPECT_EQ(vram_word(2), 0xFFFF);  // $FE0000: unmapped
       g_rom[0] = 0;
     }},
    {"two status reads flip bit 2; an HV read between them does not",
     [] {
       const uint16_t s1 = gbus_read16(B, 0xC00004);
       (void)gbus_read16(B, 0xC00008);
       const uint16_t s2 = gbus_read16(B, 0xC00004);
       // Had the HV read flipped the bit as well, two flips would have made s1 and s2 agree.
       EXPECT_NE(s1 & 4, s2 & 4);
     }},
};

TEST(BusEdgeCases, Table) {
  for (const EdgeCase& c : kEdgeCases) {
    SCOPED_TRACE(c.name);
    fresh();
    c.run();
  }
  // Leaves the shared machine reset for whichever test runs next in this process.
  fresh();
}

}  // namespace
