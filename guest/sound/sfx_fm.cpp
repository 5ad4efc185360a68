// The effect engine's FM part: stop all channels, the reset that starts a
// sound on one channel, the tick that holds the Z80 bus and steps all six
// channels, and the sequencer that steps one. Every YM2612 write follows a
// busy wait on the part I status; key-off and key-on go through the part I
// ports for every channel. A4 = the FM record throughout (offsets as the
// record lays them out: sequence pointers +0+4c, sound +24+2c, countdown
// +36+2c, key-off point +48+2c, instrument +60+2c, key-on enable +72+2c,
// feedback/algorithm +84+2c, overrides +96+c ... +126+c).
#include "guest/routines.h"
#include "guest/sound/sound.h"
#include "runtime/glue_helpers.h"
#include "guest/regs.h"

namespace {

constexpr uint32_t kBusReq = 0xA11100;
constexpr uint32_t kYmAddr1 = 0xA04000, kYmData1 = 0xA04001;  // part I (and the status)
constexpr uint32_t kYmAddr2 = 0xA04002, kYmData2 = 0xA04003;  // part II
constexpr uint32_t kFmSfxTable = 0x070F02;      // long per sound: its first sequence word
constexpr uint32_t kInstrumentTable = 0x070EF6; // long per instrument: its 30 bytes
constexpr uint16_t kSaveAll = 0xFFF8, kLoadAll = 0x1FFF;  // MOVEM.L D0-D7/A0-A4

// Offsets of the record's fields.
constexpr uint32_t kSeqPtr = 0, kSound = 24, kCountdown = 36, kKeyoffAt = 48, kInstrument = 60, kKeyonEnable = 72,
                   kFbAlg = 84, kFnumLo = 96, kBlockFnumHi = 102, kTl0 = 108;

// d8(A4,Xn.W)
inline uint32_t rec(uint32_t offset, uint32_t index) { return A4 + offset + glue_sext16(index); }

// BTST #7,$A04000 / BNE.S back: 30 cycles a pass.
inline void ym_wait() {
  for (;;) {
    glue_btst(m68k_read8(kYmAddr1), 7);                                      glue_charge(20);
    const bool busy = glue_cc(CC_NE);                                        glue_charge(10);
    if (!busy) return;
  }
}

// The bus request with interrupts masked until the grant (30 cycles a pass of the wait).
inline void bus_request() {
  A7 -= 2; m68k_write16(A7, g_cpu.SR);                                       glue_charge(14);
  g_cpu.SR = 0x2700;                                                         glue_charge(16);
  m68k_write16(kBusReq, glue_nz<16>(0x0100));                                glue_charge(20);
  for (;;) {
    glue_btst(m68k_read8(kBusReq), 0);                                       glue_charge(20);
    const bool waiting = glue_cc(CC_NE);                                     glue_charge(10);
    if (!waiting) break;
  }
  g_cpu.SR = uint16_t(m68k_read16(A7)); A7 += 2;                             glue_charge(16);
}

inline void bus_release() {
  A7 -= 2; m68k_write16(A7, g_cpu.SR);                                       glue_charge(14);
  g_cpu.SR = 0x2700;                                                         glue_charge(16);
  m68k_write16(kBusReq, glue_nz<16>(0x0000));                                glue_charge(20);
  g_cpu.SR = uint16_t(m68k_read16(A7)); A7 += 2;                             glue_charge(16);
}

inline void moveq(uint32_t& dn, uint32_t v) {
  dn = glue_nz<32>(v);                                                       glue_charge(4);
}

// Four registers D1+4, +8, +12, +16 from the next four instrument bytes.
inline void four_registers() {
  glue_set<16>(D2, glue_nz<16>(3));                                          glue_charge(8);
  for (;;) {
    glue_set<8>(D1, glue_add<8>(D1, 4));                                     glue_charge(4);
    ym_wait(); m68k_write8(A0, glue_nz<8>(D1));                              glue_charge(8);
    ym_wait(); m68k_write8(A1, glue_nz<8>(m68k_read8(A2))); A2 += 1;         glue_charge(12);
    const bool again = glue_dbf(D2);                                         glue_charge(10);
    if (!again) return;
  }
}

// Total levels $40-$4C + k (D1 = $3C + k, D7.W = c): each slot's override
// byte, when non-zero, replaces the instrument's.
inline void total_levels() {
  for (uint32_t s = 0; s < 4; s++) {
    const uint32_t off = kTl0 + 6 * s;
    glue_set<8>(D1, glue_add<8>(D1, 4));                                     glue_charge(4);
    ym_wait(); m68k_write8(A0, glue_nz<8>(D1));                              glue_charge(8);
    glue_set<8>(D3, glue_nz<8>(m68k_read8(A2))); A2 += 1;                    glue_charge(8);
    glue_nz<8>(m68k_read8(rec(off, D7)));                                    glue_charge(14);
    const bool own = glue_cc(CC_EQ);                                         glue_charge(10);
    if (!own) {
      glue_set<8>(D3, glue_nz<8>(m68k_read8(rec(off, D7))));                 glue_charge(14);
    }
    ym_wait(); m68k_write8(A1, glue_nz<8>(D3));                              glue_charge(8);
  }
}

}  // namespace

// Stops every channel without a key-off; D0 and A4 come back from a word-sized
// restore (sign-extended).
void func_0709FC() {
  GLUE_ENTER();
  /* 0709FC */ A7 = glue_movem_predec(0x8008, A7, 0);                        glue_charge(16);
  for (int i = 0; i < 6; i++) {
    m68k_read32(A4);
    m68k_write32(A4, glue_clr()); A4 += 4;                                   glue_charge(20);
  }
  A7 = glue_movem_load(0x1001, A7, 0);                                       glue_charge(20);
  GLUE_RTS(0);
}

// Sound D0.W on channel D7.W: the channel's slots from the sound table, its
// overrides cleared, a key-off, then one full tick so its first event plays.
void func_070A12() {
  GLUE_ENTER();
  /* 070A12 */ A7 = glue_movem_predec(kSaveAll, A7, 1);                      glue_charge(112);
  // Key-on code: 0-2 for part I, 4-6 for part II.
  glue_set<16>(D5, glue_nz<16>(D7));                                         glue_charge(4);
  glue_cmp<8>(D5, 3);                                                        glue_charge(8);
  GLUE_BCC_LOCAL(CC_CS, part1);
  glue_set<8>(D5, glue_add<8>(D5, 1));                                       glue_charge(4);
part1:
  for (uint32_t off = kFnumLo; off <= kTl0 + 18; off += 6) {
    const uint32_t a = rec(off, D7);
    m68k_read8(a);
    m68k_write8(a, glue_clr());                                              glue_charge(18);
  }
  glue_set<16>(D7, glue_add<16>(D7, D7));                                    glue_charge(4);
  glue_set<16>(D6, glue_nz<16>(D7));                                         glue_charge(4);
  glue_set<16>(D6, glue_add<16>(D6, D6));                                    glue_charge(4);
  A3 = kFmSfxTable;                                                          glue_charge(12);
  glue_set<16>(D0, glue_lsl<16>(D0, 2));                                     glue_charge(10);
  m68k_write32(rec(kSeqPtr, D6), glue_nz<32>(m68k_read32(A3 + glue_sext16(D0))));  glue_charge(32);
  m68k_write16(rec(kSound, D7), glue_nz<16>(D0));                            glue_charge(14);
  m68k_write16(rec(kCountdown, D7), glue_nz<16>(1));                         glue_charge(18);
  m68k_write16(rec(kKeyoffAt, D7), glue_nz<16>(2));                          glue_charge(18);
  m68k_write16(rec(kInstrument, D7), glue_nz<16>(0xFFFF));                   glue_charge(18);
  m68k_write16(rec(kKeyonEnable, D7), glue_nz<16>(0xFFFF));                  glue_charge(18);
  bus_request();
  A0 = kYmAddr1;                                                             glue_charge(12);
  A1 = kYmData1;                                                             glue_charge(12);
  ym_wait(); m68k_write8(A0, glue_nz<8>(0x28));                              glue_charge(12);
  ym_wait(); m68k_write8(A1, glue_nz<8>(D5));                                glue_charge(8);
  bus_release();
  /* 070AB8 */ GLUE_BSR_S(070AB8, 070AC0);
  /* 070ABA */ A7 = glue_movem_load(kLoadAll, A7, 1);                        glue_charge(116);
  GLUE_RTS(0);
}

// One tick of all six channels, the Z80 bus held throughout.
void func_070AC0() {
  GLUE_ENTER();
  /* 070AC0 */ A7 = glue_movem_predec(kSaveAll, A7, 1);                      glue_charge(112);
  bus_request();
  moveq(D7, 0); moveq(D6, 0); moveq(D5, 0); moveq(D4, 0);
  A0 = kYmAddr1;                                                             glue_charge(12);
  A1 = kYmData1;                                                             glue_charge(12);
  /* 070AF2 */ GLUE_BSR_S(070AF2, 070B48);
  moveq(D7, 2); moveq(D6, 4); moveq(D5, 1); moveq(D4, 1);
  /* 070AFC */ GLUE_BSR_S(070AFC, 070B48);
  moveq(D7, 4); moveq(D6, 8); moveq(D5, 2); moveq(D4, 2);
  /* 070B06 */ GLUE_BSR_S(070B06, 070B48);
  A0 = kYmAddr2;                                                             glue_charge(12);
  A1 = kYmData2;                                                             glue_charge(12);
  moveq(D7, 6); moveq(D6, 12); moveq(D5, 4); moveq(D4, 0);
  /* 070B1C */ GLUE_BSR_S(070B1C, 070B48);
  moveq(D7, 8); moveq(D6, 16); moveq(D5, 5); moveq(D4, 1);
  /* 070B26 */ GLUE_BSR_S(070B26, 070B48);
  moveq(D7, 10); moveq(D6, 20); moveq(D5, 6); moveq(D4, 2);
  /* 070B30 */ GLUE_BSR_S(070B30, 070B48);
  /* 070B32 */ A7 = glue_movem_load(kLoadAll, A7, 1);                        glue_charge(116);
  bus_release();
  GLUE_RTS(0);
}

// One tick of channel c (D7.W = 2c, D6.W = 4c, D5 key-on code, D4 = k,
// A0/A1 the part's ports): count down, key off at the key-off point, and when
// the count runs out read a command or a note.
void func_070B48() {
  GLUE_ENTER();
  /* 070B48 */ glue_nz<32>(m68k_read32(rec(kSeqPtr, D6)));                   glue_charge(18);
  GLUE_BCC_LOCAL(CC_EQ, done);  // stopped
  glue_set<16>(D0, glue_nz<16>(m68k_read16(rec(kCountdown, D7))));           glue_charge(14);
  glue_cmp<16>(D0, m68k_read16(rec(kKeyoffAt, D7)));                         glue_charge(14);
  GLUE_BCC_LOCAL(CC_NE, count);
  ym_wait(); m68k_write8(kYmAddr1, glue_nz<8>(0x28));                        glue_charge(20);
  ym_wait(); m68k_write8(kYmData1, glue_nz<8>(D5));                          glue_charge(16);
count:
  {
    const uint32_t a = rec(kCountdown, D7);
    m68k_write16(a, glue_sub<16>(m68k_read16(a), 1));                        glue_charge(18);
  }
  GLUE_BCC_LOCAL(CC_NE, done);
  A3 = m68k_read32(rec(kSeqPtr, D6));                                        glue_charge(18);
  glue_nz<16>(m68k_read16(A3));                                              glue_charge(8);
  GLUE_BCC_LOCAL(CC_PL, note);
  // Commands: end, jump, key-on off, key-on on; any other word ends the channel.
  glue_set<16>(D2, glue_nz<16>(m68k_read16(A3))); A3 += 2;                   glue_charge(8);
  glue_cmp<16>(D2, 0xFFFF);                                                  glue_charge(8);
  GLUE_BCC_LOCAL(CC_EQ, end);
  glue_cmp<16>(D2, 0xFFFE);                                                  glue_charge(8);
  GLUE_BCC_LOCAL(CC_EQ, jump);
  glue_cmp<16>(D2, 0xFFFD);                                                  glue_charge(8);
  GLUE_BCC_LOCAL(CC_EQ, keyon_off);
  glue_cmp<16>(D2, 0xFFFC);                                                  glue_charge(8);
  GLUE_BCC_LOCAL(CC_EQ, keyon_on);
  GLUE_BRA_LOCAL(end);
end:
  {
    const uint32_t a = rec(kSeqPtr, D6);
    m68k_read32(a);
    m68k_write32(a, glue_clr());                                             glue_charge(26);
  }
  glue_set<16>(D0, glue_nz<16>(m68k_read16(rec(kSound, D7))));               glue_charge(14);
  GLUE_RTS(0);
jump:
  m68k_write32(rec(kSeqPtr, D6), glue_nz<32>(m68k_read32(A3)));              glue_charge(26);
  m68k_write16(rec(kCountdown, D7), glue_nz<16>(1));                         glue_charge(18);
  m68k_write16(rec(kKeyoffAt, D7), glue_nz<16>(2));                          glue_charge(18);
  GLUE_RTS(0);
keyon_on:
  m68k_write16(rec(kKeyonEnable, D7), glue_nz<16>(0xFFFF));                  glue_charge(18);
  GLUE_BRA_LOCAL(next_tick);
keyon_off:
  {
    const uint32_t a = rec(kKeyonEnable, D7);
    m68k_read16(a);
    m68k_write16(a, glue_clr());                                             glue_charge(18);
  }
next_tick:
  // Countdown 1, key-off point 2: the next tick reads the next event.
  m68k_write16(rec(kCountdown, D7), glue_nz<16>(1));                         glue_charge(18);
  m68k_write16(rec(kKeyoffAt, D7), glue_nz<16>(2));                          glue_charge(18);
  m68k_write32(rec(kSeqPtr, D6), glue_nz<32>(A3));                           glue_charge(18);
  GLUE_RTS(0);

note:
  // Frequency: the note's two bytes, or both override bytes when either is set.
  glue_set<8>(D0, glue_nz<8>(m68k_read8(A3))); A3 += 1;                      glue_charge(8);
  glue_set<8>(D1, glue_nz<8>(m68k_read8(A3))); A3 += 1;                      glue_charge(8);
  glue_set<16>(D7, glue_lsr<16>(D7, 1));                                     glue_charge(8);
  glue_nz<8>(m68k_read8(rec(kFnumLo, D7)));                                  glue_charge(14);
  GLUE_BCC_LOCAL(CC_NE, overrides);
  glue_nz<8>(m68k_read8(rec(kBlockFnumHi, D7)));                             glue_charge(14);
  GLUE_BCC_LOCAL(CC_NE, overrides);
  GLUE_BRA_LOCAL(frequency);
overrides:
  glue_set<8>(D1, glue_nz<8>(m68k_read8(rec(kFnumLo, D7))));                 glue_charge(14);
  glue_set<8>(D0, glue_nz<8>(m68k_read8(rec(kBlockFnumHi, D7))));            glue_charge(14);
frequency:
  glue_set<16>(D7, glue_asl<16>(D7, 1));                                     glue_charge(8);
  glue_set<8>(D2, glue_nz<8>(D4));                                           glue_charge(4);
  glue_set<8>(D2, glue_add<8>(D2, 0xA4));                                    glue_charge(8);
  ym_wait(); m68k_write8(A0, glue_nz<8>(D2));                                glue_charge(8);
  ym_wait(); m68k_write8(A1, glue_nz<8>(D0));                                glue_charge(8);
  glue_set<8>(D2, glue_sub<8>(D2, 4));                                       glue_charge(4);
  ym_wait(); m68k_write8(A0, glue_nz<8>(D2));                                glue_charge(8);
  ym_wait(); m68k_write8(A1, glue_nz<8>(D1));                                glue_charge(8);
  glue_set<16>(D0, glue_nz<16>(m68k_read16(A3))); A3 += 2;                   glue_charge(8);
  glue_cmp<16>(D0, m68k_read16(rec(kInstrument, D7)));                       glue_charge(14);
  GLUE_BCC_LOCAL(CC_NE, new_instrument);
  // Same instrument: only its total levels.
  glue_set<16>(D0, glue_lsl<16>(D0, 2));                                     glue_charge(10);
  A2 = kInstrumentTable;                                                     glue_charge(12);
  A2 = m68k_read32(A2 + glue_sext16(D0));                                    glue_charge(18);
  A2 += 4;                                                                   glue_charge(8);
  glue_set<8>(D1, glue_nz<8>(D4));                                           glue_charge(4);
  glue_set<8>(D1, glue_add<8>(D1, 0x3C));                                    glue_charge(8);
  glue_set<16>(D7, glue_lsr<16>(D7, 1));                                     glue_charge(8);
  total_levels();
  glue_set<16>(D7, glue_asl<16>(D7, 1));                                     glue_charge(8);
  glue_charge(12);                                                                             // jmp
  goto note_end;
new_instrument:
  // A new instrument: all 30 bytes, $30 ... $B4 + k.
  m68k_write16(rec(kInstrument, D7), glue_nz<16>(D0));                       glue_charge(14);
  glue_set<16>(D0, glue_lsl<16>(D0, 2));                                     glue_charge(10);
  A2 = kInstrumentTable;                                                     glue_charge(12);
  A2 = m68k_read32(A2 + glue_sext16(D0));                                    glue_charge(18);
  glue_set<8>(D1, glue_nz<8>(D4));                                           glue_charge(4);
  glue_set<8>(D1, glue_add<8>(D1, 0x2C));                                    glue_charge(8);
  four_registers();                                                                            // $30-$3C
  glue_set<16>(D7, glue_lsr<16>(D7, 1));                                     glue_charge(8);
  total_levels();                                                                              // $40-$4C
  glue_set<16>(D7, glue_asl<16>(D7, 1));                                     glue_charge(8);
  for (int group = 0; group < 5; group++) four_registers();                                   // $50-$9C
  glue_set<8>(D1, glue_add<8>(D1, 0x14));                                    glue_charge(8);
  ym_wait(); m68k_write8(A0, glue_nz<8>(D1));                                glue_charge(8);
  glue_set<8>(D2, glue_nz<8>(m68k_read8(A2))); A2 += 1;                      glue_charge(8);
  m68k_write8(rec(kFbAlg, D7), glue_nz<8>(D2));                              glue_charge(14);
  ym_wait(); m68k_write8(A1, glue_nz<8>(D2));                                glue_charge(8);
  glue_set<8>(D1, glue_add<8>(D1, 4));                                       glue_charge(4);
  ym_wait(); m68k_write8(A0, glue_nz<8>(D1));                                glue_charge(8);
  ym_wait(); m68k_write8(A1, glue_nz<8>(m68k_read8(A2))); A2 += 1;           glue_charge(12);
note_end:
  // Duration, key-off point, the next event; the key-on when enabled.
  m68k_write16(rec(kCountdown, D7), glue_nz<16>(m68k_read16(A3))); A3 += 2;  glue_charge(18);
  m68k_write16(rec(kKeyoffAt, D7), glue_nz<16>(m68k_read16(A3))); A3 += 2;   glue_charge(18);
  m68k_write32(rec(kSeqPtr, D6), glue_nz<32>(A3));                           glue_charge(18);
  glue_nz<16>(m68k_read16(rec(kKeyonEnable, D7)));                           glue_charge(14);
  GLUE_BCC_LOCAL(CC_EQ, done);
  ym_wait(); m68k_write8(kYmAddr1, glue_nz<8>(0x28));                        glue_charge(20);
  glue_set<8>(D2, glue_nz<8>(D5));                                           glue_charge(4);
  glue_set<8>(D2, glue_nz<8>(D2 | 0xF0));                                    glue_charge(8);
  ym_wait(); m68k_write8(kYmData1, glue_nz<8>(D2));                          glue_charge(16);
done:
  GLUE_RTS(0);
}
