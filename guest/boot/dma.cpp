// DMA and the DMA queue: the Z80 bus request, immediate DMA to VRAM, the VRAM
// fill, and the vertical-interrupt queue (append, reset, flush). The queue
// keeps the cartridge's missing capacity check: a 17th append before a flush
// overwrites the oldest pending slot, which the flush then sends twice.
#include "guest/boot/sys.h"
#include "guest/guest_ram.h"
#include "runtime/glue_helpers.h"
#include "guest/regs.h"

namespace {

constexpr uint32_t kBusReq = 0xA11100;

// The status wait after a DMA start: read the status word until bit 1 (DMA
// busy) is clear. D0 holds the last status word read.
inline void wait_dma_done() {
  do {
    glue_set<16>(D0, glue_nz<16>(m68k_read16(A6 + 4)));                    glue_charge(12);  // move.w 4(a6),d0
    glue_btst(D0, 1);                                                        glue_charge(10);  // btst #1,d0
    const bool busy = glue_cc(CC_NE);                                        glue_charge(10);  // bne.s
    if (!busy) break;
  } while (true);
}

// Register 1's shadow with the DMA-enable bit set (on) or cleared (off),
// written to the control port.
inline void reg1_dma(bool on) {
  const uint16_t v = m68k_read16(gram::vdp_reg1_shadow);
  m68k_write16(gram::vdp_reg1_shadow, glue_nz<16>(on ? (v | 0x0010) : (v & 0xFFEF)));  glue_charge(24);  // ori.w/andi.w #,abs.L
  m68k_write16(A6 + 4, glue_nz<16>(m68k_read16(gram::vdp_reg1_shadow)));              glue_charge(24);  // move.w abs.L,4(a6)
}

// The two command words of a VRAM write by DMA to D1.w; the second is staged
// in dma_cmd_scratch and written from there (that write starts the transfer).
inline void dma_commands_from_d1() {
  glue_set<16>(D0, glue_nz<16>(D1));                                         glue_charge(4);   // move.w d1,d0
  glue_set<16>(D0, glue_nz<16>(D0 & 0x3FFF));                                glue_charge(8);   // andi.w #$3FFF,d0
  glue_set<16>(D0, glue_nz<16>(D0 | 0x4000));                                glue_charge(8);   // ori.w #$4000,d0
  m68k_write16(A6 + 4, glue_nz<16>(D0));                                     glue_charge(12);  // move.w d0,4(a6)
  glue_set<16>(D0, glue_nz<16>(D1));                                         glue_charge(4);   // move.w d1,d0
  glue_set<16>(D0, glue_rol<16>(D0, 2));                                     glue_charge(10);  // rol.w #2,d0
  glue_set<16>(D0, glue_nz<16>(D0 & 0x0003));                                glue_charge(8);   // andi.w #3,d0
  glue_set<16>(D0, glue_nz<16>(D0 | 0x0080));                                glue_charge(8);   // ori.w #$80,d0
  m68k_write16(gram::dma_cmd_scratch, glue_nz<16>(D0));                      glue_charge(16);  // move.w d0,dma_cmd_scratch
  m68k_write16(A6 + 4, glue_nz<16>(m68k_read16(gram::dma_cmd_scratch)));     glue_charge(24);  // move.w dma_cmd_scratch,4(a6)
}

}  // namespace

// Requests the Z80 bus and polls the grant at most 32 times; returns either way.
void func_00119A() {
  GLUE_ENTER();
  // 1. save D1.w
  A7 -= 2; m68k_write16(A7, glue_nz<16>(D1));                                glue_charge(8);
  // 2. bus request, four NOPs
  m68k_write16(kBusReq, glue_nz<16>(0x0100));                                glue_charge(20);
  glue_charge(4); glue_charge(4); glue_charge(4); glue_charge(4);
  // 3. at most 32 reads of the grant bit
  glue_set<16>(D1, glue_nz<16>(0x0020));                                     glue_charge(8);
  for (;;) {
    glue_set<16>(D1, glue_sub<16>(D1, 1));                                   glue_charge(4);   // subq.w #1,d1
    GLUE_BCC_LOCAL(CC_MI, done);
    glue_btst(m68k_read8(kBusReq), 0);                                       glue_charge(20);  // btst #0,$A11100
    const bool again = glue_cc(CC_NE);                                       glue_charge(10);  // bne.s
    if (!again) break;
  }
done:
  // 4. restore D1.w
  glue_set<16>(D1, glue_nz<16>(m68k_read16(A7))); A7 += 2;                   glue_charge(8);
  GLUE_RTS(0);
}

// One DMA from 68000 memory to VRAM: D0.w words (0 = 65,536) from A0 to D1.w.
void func_0010EC() {
  GLUE_ENTER();
  // 1. mask interrupts
  A7 -= 2; m68k_write16(A7, g_cpu.SR);                                       glue_charge(14);  // move sr,-(sp)
  g_cpu.SR = 0x2700;                                                          glue_charge(16);
  // 2. bus request
  /* 0010F2 */ GLUE_BSR_W(0010F2, 00119A);
  // 3. DMA enable in register 1
  reg1_dma(true);
  // 4. auto-increment 2
  m68k_write16(A6 + 4, glue_nz<16>(0x8F02));                                 glue_charge(16);
  // 5. length
  glue_set<16>(D2, glue_nz<16>(D0));                                         glue_charge(4);
  glue_set<16>(D2, glue_nz<16>(D2 & 0x00FF));                                glue_charge(8);
  glue_set<16>(D2, glue_nz<16>(D2 | 0x9300));                                glue_charge(8);
  m68k_write16(A6 + 4, glue_nz<16>(D2));                                     glue_charge(12);
  glue_set<16>(D2, glue_nz<16>(D0));                                         glue_charge(4);
  glue_set<16>(D2, glue_lsr<16>(D2, 8));                                     glue_charge(22);
  glue_set<16>(D2, glue_nz<16>(D2 | 0x9400));                                glue_charge(8);
  m68k_write16(A6 + 4, glue_nz<16>(D2));                                     glue_charge(12);
  // 6. source s = A0 >> 1
  D2 = glue_nz<32>(A0);                                                      glue_charge(4);
  D2 = glue_lsr<32>(D2, 1);                                                  glue_charge(10);
  glue_set<16>(D0, glue_nz<16>(D2));                                         glue_charge(4);
  glue_set<16>(D0, glue_nz<16>(D0 & 0x00FF));                                glue_charge(8);
  glue_set<16>(D0, glue_nz<16>(D0 | 0x9500));                                glue_charge(8);
  m68k_write16(A6 + 4, glue_nz<16>(D0));                                     glue_charge(12);
  glue_set<16>(D0, glue_nz<16>(D2));                                         glue_charge(4);
  glue_set<16>(D0, glue_lsr<16>(D0, 8));                                     glue_charge(22);
  glue_set<16>(D0, glue_nz<16>(D0 | 0x9600));                                glue_charge(8);
  m68k_write16(A6 + 4, glue_nz<16>(D0));                                     glue_charge(12);
  glue_swap(D2);                                                             glue_charge(4);
  glue_set<16>(D2, glue_nz<16>(D2 & 0x007F));                                glue_charge(8);
  glue_set<16>(D2, glue_nz<16>(D2 | 0x9700));                                glue_charge(8);
  m68k_write16(A6 + 4, glue_nz<16>(D2));                                     glue_charge(12);
  // 7-8. command words; the second, from dma_cmd_scratch, starts the DMA
  dma_commands_from_d1();
  // 9. wait for the end of the transfer
  wait_dma_done();
  // 10. DMA disable in register 1
  reg1_dma(false);
  // 11. bus release
  m68k_write16(kBusReq, glue_nz<16>(0x0000));                                glue_charge(20);
  // 12. D0 = 0, restore SR
  D0 = glue_nz<32>(0);                                                       glue_charge(4);
  g_cpu.SR = m68k_read16(A7); A7 += 2;                                       glue_charge(16);
  GLUE_RTS(0);
}

// VRAM fill by DMA: D0.w bytes of the low byte of D2 at D1.w.
void func_0011CC() {
  GLUE_ENTER();
  A7 -= 2; m68k_write16(A7, g_cpu.SR);                                       glue_charge(14);
  g_cpu.SR = 0x2700;                                                          glue_charge(16);
  /* 0011D2 */ GLUE_BSR_W(0011D2, 00119A);
  reg1_dma(true);
  // auto-increment 1
  m68k_write16(A6 + 4, glue_nz<16>(0x8F01));                                 glue_charge(16);
  // length from D0, then fill mode
  glue_set<16>(D3, glue_nz<16>(D0));                                         glue_charge(4);
  glue_set<16>(D3, glue_nz<16>(D3 & 0x00FF));                                glue_charge(8);
  glue_set<16>(D3, glue_nz<16>(D3 | 0x9300));                                glue_charge(8);
  m68k_write16(A6 + 4, glue_nz<16>(D3));                                     glue_charge(12);
  glue_set<16>(D3, glue_nz<16>(D0));                                         glue_charge(4);
  glue_set<16>(D3, glue_lsr<16>(D3, 8));                                     glue_charge(22);
  glue_set<16>(D3, glue_nz<16>(D3 | 0x9400));                                glue_charge(8);
  m68k_write16(A6 + 4, glue_nz<16>(D3));                                     glue_charge(12);
  m68k_write16(A6 + 4, glue_nz<16>(0x9780));                                 glue_charge(16);
  // command words: the second, from dma_cmd_scratch, arms the fill
  dma_commands_from_d1();
  // fill word: the byte in both halves, through dma_cmd_scratch to the data port
  glue_set<16>(D2, glue_nz<16>(D2 & 0x00FF));                                glue_charge(8);
  glue_set<16>(D0, glue_nz<16>(D2));                                         glue_charge(4);
  glue_set<16>(D0, glue_lsl<16>(D0, 8));                                     glue_charge(22);
  glue_set<16>(D0, glue_nz<16>(D0 | D2));                                    glue_charge(4);
  m68k_write16(gram::dma_cmd_scratch, glue_nz<16>(D0));                      glue_charge(16);
  m68k_write16(A6, glue_nz<16>(m68k_read16(gram::dma_cmd_scratch)));         glue_charge(20);
  wait_dma_done();
  reg1_dma(false);
  m68k_write16(kBusReq, glue_nz<16>(0x0000));                                glue_charge(20);
  // auto-increment back to 2
  m68k_write16(A6 + 4, glue_nz<16>(0x8F02));                                 glue_charge(16);
  glue_set<16>(D0, glue_clr());                                              glue_charge(4);
  g_cpu.SR = m68k_read16(A7); A7 += 2;                                       glue_charge(16);
  GLUE_RTS(0);
}

// Appends one transfer to the queue: D0.w words from A0 to D1.w, D2 = the
// code long. No capacity check.
void func_001272() {
  GLUE_ENTER();
  // 1. ring base and the queue position
  A1 = gram::dma_queue_ring;                                                 glue_charge(12);
  D3 = glue_nz<32>(m68k_read32(gram::dma_queue_ptr));                        glue_charge(20);
  // 2. slot = (offset + 16 x count) AND $FF
  glue_set<16>(D4, glue_nz<16>(D3));                                         glue_charge(4);
  glue_swap(D3);                                                             glue_charge(4);
  glue_set<16>(D3, glue_lsl<16>(D3, 4));                                     glue_charge(14);
  glue_set<16>(D4, glue_add<16>(D4, D3));                                    glue_charge(4);
  glue_set<16>(D4, glue_nz<16>(D4 & 0x00FF));                                glue_charge(8);
  A1 += glue_sext16(D4);                                                     glue_charge(8);
  // 3. length and source register words
  D3 = glue_nz<32>(0x93009400);                                              glue_charge(12);
  glue_set<16>(D4, glue_nz<16>(D0));                                         glue_charge(4);
  glue_set<16>(D4, glue_lsr<16>(D4, 8));                                     glue_charge(22);
  glue_set<8>(D3, glue_nz<8>(D4));                                           glue_charge(4);
  glue_swap(D3);                                                             glue_charge(4);
  glue_set<8>(D3, glue_nz<8>(D0));                                           glue_charge(4);
  glue_swap(D3);                                                             glue_charge(4);
  m68k_write32(A1, glue_nz<32>(D3)); A1 += 4;                                glue_charge(12);
  D0 = glue_nz<32>(A0);                                                      glue_charge(4);
  D0 = glue_lsr<32>(D0, 1);                                                  glue_charge(10);
  D3 = glue_nz<32>(0x95009600);                                              glue_charge(12);
  glue_set<16>(D4, glue_nz<16>(D0));                                         glue_charge(4);
  glue_set<16>(D4, glue_lsr<16>(D4, 8));                                     glue_charge(22);
  glue_set<8>(D3, glue_nz<8>(D4));                                           glue_charge(4);
  glue_swap(D3);                                                             glue_charge(4);
  glue_set<8>(D3, glue_nz<8>(D0));                                           glue_charge(4);
  glue_swap(D3);                                                             glue_charge(4);
  m68k_write32(A1, glue_nz<32>(D3)); A1 += 4;                                glue_charge(12);
  glue_swap(D0);                                                             glue_charge(4);
  glue_set<16>(D0, glue_nz<16>(D0 & 0x007F));                                glue_charge(8);
  glue_set<16>(D0, glue_nz<16>(D0 | 0x9700));                                glue_charge(8);
  m68k_write16(A1, glue_nz<16>(D0)); A1 += 2;                                glue_charge(8);
  // 4. command long, halves exchanged: first command word high, second low
  D1 = glue_nz<32>(D1 & 0x0000FFFF);                                         glue_charge(16);
  D0 = glue_nz<32>(D1);                                                      glue_charge(4);
  glue_set<16>(D1, glue_nz<16>(D1 & 0x3FFF));                                glue_charge(8);
  glue_set<16>(D0, glue_nz<16>(D0 & 0xC000));                                glue_charge(8);
  D0 = glue_lsl<32>(D0, 2);                                                  glue_charge(12);
  D1 = glue_nz<32>(D1 | D0);                                                 glue_charge(8);
  D1 = glue_nz<32>(D1 | D2);                                                 glue_charge(8);
  glue_swap(D1);                                                             glue_charge(4);
  m68k_write32(A1, glue_nz<32>(D1));                                         glue_charge(12);
  // 5. one more pending entry
  m68k_write16(gram::dma_queue_count, glue_add<16>(m68k_read16(gram::dma_queue_count), 1));  glue_charge(20);
  GLUE_RTS(0);
}

// Empties the queue (count and ring offset 0); the ring is left as it is.
void func_0012E8() {
  GLUE_ENTER();
  m68k_read32(gram::dma_queue_ptr); m68k_write32(gram::dma_queue_ptr, glue_clr());  glue_charge(28);
  GLUE_RTS(0);
}

// Sends every pending entry in ring order; the count becomes 0 and the ring
// offset the slot after the last entry sent.
void func_0012F0() {
  GLUE_ENTER();
  // 1. count - 1 in D7.w; nothing pending: return at once
  D6 = glue_nz<32>(m68k_read32(gram::dma_queue_ptr));                        glue_charge(20);
  D7 = glue_nz<32>(D6);                                                      glue_charge(4);
  glue_swap(D7);                                                             glue_charge(4);
  glue_set<16>(D7, glue_sub<16>(D7, 1));                                     glue_charge(4);
  GLUE_BCC_LOCAL(CC_MI, out);
  // 2. bus request
  /* 0012FE */ GLUE_BSR_W(0012FE, 00119A);
  // 3. DMA enable once for the batch
  reg1_dma(true);
  // 4. each entry: five control-port writes from the ring, then the status wait
  A0 = gram::dma_queue_ring;                                                 glue_charge(12);
  do {
    const uint32_t e = A0 + glue_sext16(D6);
    m68k_write32(A6 + 4, glue_nz<32>(m68k_read32(e)));                       glue_charge(30);
    m68k_write32(A6 + 4, glue_nz<32>(m68k_read32(e + 4)));                   glue_charge(30);
    m68k_write16(A6 + 4, glue_nz<16>(m68k_read16(e + 8)));                   glue_charge(22);
    m68k_write16(A6 + 4, glue_nz<16>(m68k_read16(e + 10)));                  glue_charge(22);
    m68k_write16(A6 + 4, glue_nz<16>(m68k_read16(e + 12)));                  glue_charge(22);
    glue_set<8>(D6, glue_add<8>(D6, 16));                                    glue_charge(8);
    wait_dma_done();
    const bool more = glue_dbf(D7);                                          glue_charge(10);
    if (!more) break;
  } while (true);
  // 5. DMA disable, bus release
  reg1_dma(false);
  m68k_write16(kBusReq, glue_nz<16>(0x0000));                                glue_charge(20);
  // 6. count 0, ring offset after the last entry sent
  D6 = glue_nz<32>(D6 & 0x000000FF);                                         glue_charge(16);
  m68k_write32(gram::dma_queue_ptr, glue_nz<32>(D6));                        glue_charge(20);
out:
  GLUE_RTS(0);
}
