// The race Z80 sample player's 68000 side: the upload (the program image
// into Z80 RAM, its three lists from two cartridge tables, the mailbox's
// command and priority cleared, a long hold in reset, then a restart at 0)
// and the command sender (one 4-byte command into the mailbox unless its
// priority, a signed byte, is below the stored one; the command byte last).
// Both hold the Z80 bus without waiting for the grant where the guest does
// not wait; the game layer routes their Z80 accesses (race sound "both").
#include "guest/routines.h"
#include "guest/sound/sound.h"
#include "runtime/glue_helpers.h"
#include "guest/regs.h"

namespace {

constexpr uint32_t kBusReq = 0xA11100, kZ80Reset = 0xA11200;
constexpr uint32_t kZ80Ram = 0xA00000;
constexpr uint32_t kPlayerImage = 0x0701F6;   // 1,770 bytes, copied to Z80 $0000-$06E9
constexpr uint32_t kAddressTable = 0x070FA8;  // longs relative to the table, ended by 0
constexpr uint32_t kWordTable = 0x070FF0;     // words, ended by 0
constexpr uint32_t kWindowList = 0xA00004, kBankList = 0xA000CC, kWordList = 0xA00194;
constexpr uint32_t kMailCmd = 0xA0025E, kMailD1 = 0xA0025F, kMailPriority = 0xA00260, kMailD3 = 0xA00261;

constexpr uint16_t kSaveUpload = 0xFFF0, kLoadUpload = 0x0FFF;  // MOVEM.L D0-D7/A0-A3
constexpr uint16_t kSaveSender = 0xF800, kLoadSender = 0x001F;  // MOVEM.L D0-D4

inline void push_sr() {
  A7 -= 2; m68k_write16(A7, g_cpu.SR);                                       glue_charge(14);
}
inline void pop_sr() {
  g_cpu.SR = uint16_t(m68k_read16(A7)); A7 += 2;                             glue_charge(16);
}

// MOVE SR,-(A7); MOVE #$2700,SR; MOVE.W #$0000,$A11100; MOVE (A7)+,SR.
inline void bus_release_masked() {
  push_sr();
  g_cpu.SR = 0x2700;                                                         glue_charge(16);
  m68k_write16(kBusReq, glue_nz<16>(0x0000));                                glue_charge(20);
  pop_sr();
}

}  // namespace

// Upload: no bound of its own; each list ends only at its table's zero.
void func_0700C8() {
  GLUE_ENTER();
  /* 0700C8 */ GLUE_HOOK(0700C8);
  /* 0700C8 */ A7 = glue_movem_predec(kSaveUpload, A7, 1);                   glue_charge(104);
  /* 0700CC */ m68k_write16(kBusReq, glue_nz<16>(0x0100));                   glue_charge(20);
  /* 0700D4 */ m68k_write16(kZ80Reset, glue_nz<16>(0x0100));                 glue_charge(20);
  /* 0700DC */ A3 = kZ80Ram;                                                 glue_charge(12);
  /* 0700E2 */ A2 = kPlayerImage;                                            glue_charge(12);
  /* 0700E8 */ glue_set<16>(D7, glue_nz<16>(0x06E9));                        glue_charge(8);
copy:
  /* 0700EC */ m68k_write8(A3, glue_nz<8>(m68k_read8(A2))); A2 += 1; A3 += 1;  glue_charge(12);
  /* 0700EE */ GLUE_DBRA(7, copy);
  // The word list, each word low byte first.
  /* 0700F2 */ A1 = kWordList;                                               glue_charge(12);
  /* 0700F8 */ A0 = kWordTable;                                              glue_charge(12);
words:
  /* 0700FE */ glue_nz<16>(m68k_read16(A0));                                 glue_charge(8);
  /* 070100 */ GLUE_BCC_LOCAL(CC_EQ, words_done);
  /* 070104 */ m68k_write8(A1, glue_nz<8>(m68k_read8(A0 + 1)));              glue_charge(16);
  /* 070108 */ m68k_write8(A1 + 1, glue_nz<8>(m68k_read8(A0)));              glue_charge(16);
  /* 07010C */ A0 += 2;                                                      glue_charge(8);
  /* 07010E */ A1 += 2;                                                      glue_charge(8);
  /* 070110 */ GLUE_BRA_LOCAL(words);
words_done:
  // The window address list and the bank list from v = long + $070FA8.
  /* 070114 */ A1 = kWindowList;                                             glue_charge(12);
  /* 07011A */ A2 = kBankList;                                               glue_charge(12);
  /* 070120 */ A0 = kAddressTable;                                           glue_charge(12);
addresses:
  /* 070126 */ A3 = kAddressTable;                                           glue_charge(12);
  /* 07012C */ glue_nz<32>(m68k_read32(A0));                                 glue_charge(12);
  /* 07012E */ GLUE_BCC_LOCAL(CC_EQ, addresses_done);
  /* 070132 */ D0 = glue_nz<32>(m68k_read32(A0));                            glue_charge(12);
  /* 070134 */ D0 = glue_add<32>(D0, A3);                                    glue_charge(8);
  /* 070136 */ D1 = glue_nz<32>(D0);                                         glue_charge(4);
  /* 070138 */ glue_set<16>(D0, glue_nz<16>(D0 & 0x7FFF));                  glue_charge(8);
  /* 07013C */ glue_set<16>(D0, glue_nz<16>(D0 | 0x8000));                  glue_charge(8);
  /* 070140 */ glue_set<16>(D0, glue_ror<16>(D0, 8));                        glue_charge(22);
  /* 070142 */ m68k_write8(A1, glue_nz<8>(D0)); A1 += 1;                     glue_charge(8);
  /* 070144 */ glue_set<16>(D0, glue_ror<16>(D0, 8));                        glue_charge(22);
  /* 070146 */ m68k_write8(A1, glue_nz<8>(D0)); A1 += 1;                     glue_charge(8);
  /* 070148 */ D1 = glue_lsl<32>(D1, 1);                                     glue_charge(10);
  /* 07014A */ glue_swap(D1);                                                glue_charge(4);
  /* 07014C */ glue_set<16>(D1, glue_lsl<16>(D1, 7));                        glue_charge(20);
  /* 07014E */ m68k_write8(A2, glue_nz<8>(D1)); A2 += 1;                     glue_charge(8);
  /* 070150 */ glue_set<16>(D1, glue_ror<16>(D1, 8));                        glue_charge(22);
  /* 070152 */ m68k_write8(A2, glue_nz<8>(D1)); A2 += 1;                     glue_charge(8);
  /* 070154 */ A0 += 4;                                                      glue_charge(8);
  /* 070156 */ GLUE_BRA_LOCAL(addresses);
addresses_done:
  // cmd and priority cleared (each CLR reads first).
  /* 070158 */ m68k_read8(kMailCmd); m68k_write8(kMailCmd, glue_clr());     glue_charge(20);
  /* 07015E */ m68k_read8(kMailPriority); m68k_write8(kMailPriority, glue_clr());  glue_charge(20);
  // Held in reset for 65,536 passes with the bus still requested.
  /* 070164 */ m68k_write16(kZ80Reset, glue_nz<16>(0x0000));                 glue_charge(20);
  /* 07016C */ glue_set<16>(D0, glue_nz<16>(0xFFFF));                        glue_charge(8);
hold:
  /* 070170 */ GLUE_DBRA(0, hold);
  /* 070174 */ m68k_write16(kBusReq, glue_nz<16>(0x0000));                   glue_charge(20);
  /* 07017C */ m68k_write16(kZ80Reset, glue_nz<16>(0x0100));                 glue_charge(20);
  /* 070184 */ A7 = glue_movem_load(kLoadUpload, A7, 1);                     glue_charge(108);
  /* 070188 */ GLUE_HOOK(070188);
  /* 070188 */ GLUE_RTS(0);
}

// Command sender: D0.B cmd, D1.B d1, D2.B priority, D3.B d3.
void func_07018A() {
  GLUE_ENTER();
  /* 07018A */ A7 = glue_movem_predec(kSaveSender, A7, 1);                   glue_charge(48);
  /* 07018E */ push_sr();
  /* 070190 */ g_cpu.SR = 0x2700;                                            glue_charge(16);
  /* 070194 */ m68k_write16(kBusReq, glue_nz<16>(0x0100));                   glue_charge(20);
grant:
  /* 07019C */ glue_btst(m68k_read8(kBusReq), 0);                            glue_charge(20);
  /* 0701A4 */ GLUE_BCC_LOCAL(CC_NE, grant);
  /* 0701A6 */ pop_sr();
  /* 0701A8 */ glue_set<8>(D4, glue_nz<8>(m68k_read8(kMailPriority)));       glue_charge(16);
  /* 0701AE */ glue_cmp<8>(D2, D4);                                          glue_charge(4);
  /* 0701B0 */ GLUE_BCC_LOCAL(CC_GE, send);
  // Dropped: the registers back, then the bus; the flags stay the comparison's.
  /* 0701B2 */ A7 = glue_movem_load(kLoadSender, A7, 1);                     glue_charge(52);
  /* 0701B6 */ bus_release_masked();
  /* 0701C6 */ GLUE_RTS(0);
send:
  /* 0701C8 */ m68k_write8(kMailPriority, glue_nz<8>(D2));                   glue_charge(16);
  /* 0701CE */ m68k_write8(kMailD1, glue_nz<8>(D1));                         glue_charge(16);
  /* 0701D4 */ m68k_write8(kMailD3, glue_nz<8>(D3));                         glue_charge(16);
  /* 0701DA */ GLUE_HOOK(0701DA);
  /* 0701DA */ m68k_write8(kMailCmd, glue_nz<8>(D0));                        glue_charge(16);
  /* 0701E0 */ bus_release_masked();
  /* 0701F0 */ A7 = glue_movem_load(kLoadSender, A7, 1);                     glue_charge(52);
  /* 0701F4 */ GLUE_RTS(0);
}
