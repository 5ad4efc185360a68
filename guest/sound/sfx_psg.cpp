// The effect engine's PSG part: four channels (three tone channels and the
// noise channel) step through 4-byte events of the ROM bank at $071014 and
// write their bytes straight to the PSG port. A4 = the PSG record throughout:
// +0+p the countdown of channel p (byte), +4+2p its next event's offset in
// the bank (word; 0 = idle).
#include "guest/routines.h"
#include "guest/sound/sound.h"
#include "runtime/glue_helpers.h"
#include "guest/regs.h"

namespace {

constexpr uint32_t kPsg = 0xC00011;
constexpr uint32_t kPsgBank = 0x071014;   // index words, then the events
constexpr uint32_t kPsgCodes = 0x0709F4;  // per channel: attenuation command, tone command
constexpr uint16_t kSaveAll = 0xFFF8, kLoadAll = 0x1FFF;  // MOVEM.L D0-D7/A0-A4
constexpr uint16_t kSaveSilence = 0x8018, kLoadSilence = 0x1801;  // MOVEM.L D0/A3/A4

inline uint32_t event_byte(uint32_t k) { return m68k_read8(A2 + glue_sext16(D0) + k); }

}  // namespace

// Attenuation 15 on all four channels; the record cleared.
void func_0708E0() {
  GLUE_ENTER();
  /* 0708E0 */ A7 = glue_movem_predec(kSaveSilence, A7, 1);                  glue_charge(32);
  A3 = kPsg;                                                                 glue_charge(12);
  m68k_write8(A3, glue_nz<8>(0x9F));                                         glue_charge(12);
  m68k_write8(A3, glue_nz<8>(0xBF));                                         glue_charge(12);
  m68k_write8(A3, glue_nz<8>(0xDF));                                         glue_charge(12);
  m68k_write8(A3, glue_nz<8>(0xFF));                                         glue_charge(12);
  D0 = glue_nz<32>(0);                                                       glue_charge(4);
  m68k_write32(A4 + 0, glue_nz<32>(D0));                                     glue_charge(16);
  m68k_write32(A4 + 4, glue_nz<32>(D0));                                     glue_charge(16);
  m68k_write32(A4 + 8, glue_nz<32>(D0));                                     glue_charge(16);
  A7 = glue_movem_load(kLoadSilence, A7, 1);                                 glue_charge(36);
  GLUE_RTS(0);
}

// Sound D0.W on channel D1.W: its first event is applied at once, whatever
// the channel was playing.
void func_07090E() {
  GLUE_ENTER();
  /* 07090E */ A7 = glue_movem_predec(kSaveAll, A7, 1);                      glue_charge(112);
  A3 = kPsg;                                                                 glue_charge(12);
  A2 = kPsgBank;                                                             glue_charge(12);
  glue_set<16>(D0, glue_add<16>(D0, D0));                                    glue_charge(4);
  glue_set<16>(D0, glue_nz<16>(m68k_read16(A2 + glue_sext16(D0))));          glue_charge(14);
  /* 070924 */ GLUE_BSR_S(070924, 070978);
  /* 070926 */ A7 = glue_movem_load(kLoadAll, A7, 1);                        glue_charge(116);
  GLUE_RTS(0);
}

// One tick: each active channel counts down, in channel order.
void func_07092C() {
  GLUE_ENTER();
  /* 07092C */ A7 = glue_movem_predec(kSaveAll, A7, 1);                      glue_charge(112);
  glue_set<16>(D0, glue_nz<16>(m68k_read16(A4 + 4)));                        glue_charge(12);
  GLUE_BCC_LOCAL(CC_EQ, ch1);
  glue_set<16>(D1, glue_clr());                                              glue_charge(4);
  /* 070938 */ GLUE_BSR_S(070938, 070964);
ch1:
  glue_set<16>(D0, glue_nz<16>(m68k_read16(A4 + 6)));                        glue_charge(12);
  GLUE_BCC_LOCAL(CC_EQ, ch2);
  glue_set<16>(D1, glue_nz<16>(1));                                          glue_charge(8);
  /* 070944 */ GLUE_BSR_S(070944, 070964);
ch2:
  glue_set<16>(D0, glue_nz<16>(m68k_read16(A4 + 8)));                        glue_charge(12);
  GLUE_BCC_LOCAL(CC_EQ, ch3);
  glue_set<16>(D1, glue_nz<16>(2));                                          glue_charge(8);
  /* 070950 */ GLUE_BSR_S(070950, 070964);
ch3:
  glue_set<16>(D0, glue_nz<16>(m68k_read16(A4 + 10)));                       glue_charge(12);
  GLUE_BCC_LOCAL(CC_EQ, done);
  glue_set<16>(D1, glue_nz<16>(3));                                          glue_charge(8);
  /* 07095C */ GLUE_BSR_S(07095C, 070964);
done:
  A7 = glue_movem_load(kLoadAll, A7, 1);                                     glue_charge(116);
  GLUE_RTS(0);
}

// Channel D1.W's countdown; at 0 its next event (offset D0.W) is read.
void func_070964() {
  GLUE_ENTER();
  {
    const uint32_t a = A4 + glue_sext16(D1);
    m68k_write8(a, glue_sub<8>(m68k_read8(a), 1));                           glue_charge(18);
  }
  GLUE_BCC_LOCAL(CC_NE, counting);
  A2 = kPsgBank;                                                             glue_charge(12);
  A3 = kPsg;                                                                 glue_charge(12);
  GLUE_FALL(070978);
counting:
  GLUE_RTS(0);
}

// The event at D0.W of the bank for channel D1.W: the end (four zero bytes),
// a tone event, or a noise event (byte 1 >= $40; it uses the noise
// channel's slots whatever the channel).
void func_070978() {
  GLUE_ENTER();
  /* 070978 */ glue_set<8>(D2, glue_nz<8>(event_byte(0)));                   glue_charge(14);
  glue_set<8>(D2, glue_nz<8>(D2 | event_byte(1)));                           glue_charge(14);
  glue_set<8>(D2, glue_nz<8>(D2 | event_byte(2)));                           glue_charge(14);
  glue_set<8>(D2, glue_nz<8>(D2 | event_byte(3)));                           glue_charge(14);
  GLUE_BCC_LOCAL(CC_NE, event);
  // End of sound: the channel idles, its attenuation command with $0F.
  glue_set<16>(D1, glue_add<16>(D1, D1));                                    glue_charge(4);
  {
    const uint32_t a = A4 + 4 + glue_sext16(D1);
    m68k_read16(a);
    m68k_write16(a, glue_clr());                                             glue_charge(18);
  }
  glue_set<8>(D2, glue_nz<8>(0x0F));                                         glue_charge(8);
  A1 = kPsgCodes;                                                            glue_charge(12);
  glue_set<8>(D2, glue_nz<8>(D2 | m68k_read8(A1 + glue_sext16(D1))));        glue_charge(14);
  m68k_write8(A3, glue_nz<8>(D2));                                           glue_charge(8);
  GLUE_RTS(0);
event:
  glue_set<8>(D2, glue_nz<8>(event_byte(0)));                                glue_charge(14);
  glue_set<8>(D3, glue_nz<8>(event_byte(1)));                                glue_charge(14);
  glue_set<8>(D4, glue_nz<8>(event_byte(2)));                                glue_charge(14);
  glue_cmp<8>(D3, 0x40);                                                     glue_charge(8);
  GLUE_BCC_LOCAL(CC_CC, noise);
  // Tone: attenuation, tone command with the low four bits, then the upper six.
  m68k_write8(A4 + glue_sext16(D1), glue_nz<8>(event_byte(3)));              glue_charge(24);
  A1 = kPsgCodes;                                                            glue_charge(12);
  glue_set<16>(D1, glue_add<16>(D1, D1));                                    glue_charge(4);
  glue_set<8>(D2, glue_nz<8>(D2 | m68k_read8(A1 + glue_sext16(D1))));        glue_charge(14);
  m68k_write8(A3, glue_nz<8>(D2));                                           glue_charge(8);
  glue_set<8>(D4, glue_nz<8>(D4 | m68k_read8(A1 + 1 + glue_sext16(D1))));    glue_charge(14);
  m68k_write8(A3, glue_nz<8>(D4));                                           glue_charge(8);
  glue_charge(4);                                                                              // nop
  m68k_write8(A3, glue_nz<8>(D3));                                           glue_charge(8);
  glue_set<16>(D0, glue_add<16>(D0, 4));                                     glue_charge(4);
  m68k_write16(A4 + 4 + glue_sext16(D1), glue_nz<16>(D0));                   glue_charge(14);
  GLUE_RTS(0);
noise:
  m68k_write8(A4 + 3, glue_nz<8>(event_byte(3)));                            glue_charge(22);
  glue_set<8>(D2, glue_nz<8>(D2 | 0xF0));                                    glue_charge(8);
  m68k_write8(A3, glue_nz<8>(D2));                                           glue_charge(8);
  glue_set<8>(D4, glue_nz<8>(D4 | 0xE0));                                    glue_charge(8);
  m68k_write8(A3, glue_nz<8>(D4));                                           glue_charge(8);
  glue_set<16>(D0, glue_add<16>(D0, 4));                                     glue_charge(4);
  m68k_write16(A4 + 10, glue_nz<16>(D0));                                    glue_charge(12);
  GLUE_RTS(0);
}
