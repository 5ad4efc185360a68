// Pad ports: the set-up of both ports (TH an output, driven low) and the two
// readers. One TH-low and one TH-high read per call, so a six-button pad
// answers like a three-button one; the Z80 bus is requested around the port
// accesses without waiting for the grant.
#include "guest/boot/sys.h"
#include "guest/guest_ram.h"
#include "runtime/glue_helpers.h"
#include "guest/regs.h"

namespace {

constexpr uint32_t kBusReq = 0xA11100;
constexpr uint32_t kPad1Data = 0xA10003, kPad2Data = 0xA10005;
constexpr uint32_t kPad1Ctrl = 0xA10009, kPad2Ctrl = 0xA1000B;

// 21 passes of DBF D1 on itself after D1 = 20.
inline void settle_d1() {
  D1 = glue_nz<32>(20);                                                      glue_charge(4);   // moveq #20,d1
  while (glue_dbf(D1)) glue_charge(10);
  glue_charge(10);
}

// The reader's body for the data port at `port`: D0 = the pad byte, 1 = pressed
// (Start A C B Right Left Down Up; Left only without Right, Up only without Down).
void pad_read(uint32_t port) {
  GLUE_ENTER();
  // 1. mask 7 (other SR bits kept), save D1.w, D0 = 0
  A7 -= 2; m68k_write16(A7, g_cpu.SR);                                       glue_charge(14);  // move sr,-(sp)
  g_cpu.SR |= 0x0700;                                                         glue_charge(20);  // ori #$0700,sr
  A7 -= 2; m68k_write16(A7, glue_nz<16>(D1));                                glue_charge(8);   // move.w d1,-(sp)
  D0 = glue_nz<32>(0);                                                       glue_charge(4);   // moveq #0,d0
  // 2. bus request
  m68k_write16(kBusReq, glue_nz<16>(0x0100));                                glue_charge(20);
  // 3. TH low, four NOPs, read Start/A/Down/Up
  m68k_write8(port, glue_nz<8>(0x00));                                       glue_charge(20);
  glue_charge(4); glue_charge(4); glue_charge(4); glue_charge(4);
  glue_set<8>(D0, glue_nz<8>(m68k_read8(port)));                             glue_charge(16);
  // 4. TH high, four NOPs, read C/B/Right/Left/Down/Up
  m68k_write8(port, glue_nz<8>(0x40));                                       glue_charge(20);
  glue_charge(4); glue_charge(4); glue_charge(4); glue_charge(4);
  glue_set<8>(D1, glue_nz<8>(m68k_read8(port)));                             glue_charge(16);
  // 5. bus release
  m68k_write16(kBusReq, glue_nz<16>(0x0000));                                glue_charge(20);
  // 6. Start and A to bits 7 and 6
  glue_set<8>(D0, glue_lsl<8>(D0, 2));                                       glue_charge(10);
  glue_set<8>(D0, glue_nz<8>(D0 & 0xC0));                                    glue_charge(8);
  // 7. the six TH-high buttons below them
  glue_set<8>(D1, glue_nz<8>(D1 & 0x3F));                                    glue_charge(8);
  glue_set<8>(D0, glue_nz<8>(D0 | D1));                                      glue_charge(4);
  // 8. 1 = pressed
  glue_set<8>(D0, glue_nz<8>(~D0));                                          glue_charge(4);
  // 9. opposite directions: Left only without Right, Up only without Down
  glue_set<8>(D1, glue_nz<8>(D0));                                           glue_charge(4);
  glue_set<8>(D1, glue_nz<8>(~D1));                                          glue_charge(4);
  glue_set<8>(D1, glue_nz<8>(D1 & 0x0A));                                    glue_charge(8);
  glue_set<8>(D1, glue_lsr<8>(D1, 1));                                       glue_charge(8);
  glue_set<8>(D1, glue_nz<8>(D1 & D0));                                      glue_charge(4);
  glue_set<8>(D0, glue_nz<8>(D0 & 0xFA));                                    glue_charge(8);
  glue_set<8>(D0, glue_nz<8>(D0 | D1));                                      glue_charge(4);
  // 10. restore D1.w and SR
  glue_set<16>(D1, glue_nz<16>(m68k_read16(A7))); A7 += 2;                   glue_charge(8);
  g_cpu.SR = m68k_read16(A7); A7 += 2;                                       glue_charge(16);
  GLUE_RTS(0);
}

}  // namespace

// Both ports: TH an output and low; the Z80 bus released.
void func_001B60() {
  GLUE_ENTER();
  // 1. mask interrupts, save D1
  A7 -= 2; m68k_write16(A7, g_cpu.SR);                                       glue_charge(14);
  g_cpu.SR = 0x2700;                                                          glue_charge(16);
  A7 -= 4; m68k_write32(A7, glue_nz<32>(D1));                                glue_charge(12);
  // 2. bus request
  m68k_write16(kBusReq, glue_nz<16>(0x0100));                                glue_charge(20);
  // 3. port 1
  m68k_write8(kPad1Ctrl, glue_nz<8>(0x40));                                  glue_charge(20);
  m68k_write8(kPad1Data, glue_nz<8>(0x00));                                  glue_charge(20);
  // 4. settle
  settle_d1();
  // 5. port 2
  m68k_write8(kPad2Ctrl, glue_nz<8>(0x40));                                  glue_charge(20);
  m68k_write8(kPad2Data, glue_nz<8>(0x00));                                  glue_charge(20);
  // 6. bus release
  m68k_write16(kBusReq, glue_nz<16>(0x0000));                                glue_charge(20);
  // 7. settle
  settle_d1();
  // 8. restore D1 and SR
  D1 = glue_nz<32>(m68k_read32(A7)); A7 += 4;                                glue_charge(12);
  g_cpu.SR = m68k_read16(A7); A7 += 2;                                       glue_charge(16);
  GLUE_RTS(0);
}

void func_001BAA() { pad_read(kPad1Data); }
void func_001C16() { pad_read(kPad2Data); }
