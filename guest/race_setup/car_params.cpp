// Car parameters of one player: five option bytes of the PlayerRecord at A4
// pick entries of six ROM tables, and one more (option 2, or option 1 on
// tracks whose record byte +3 has bit 2 set) picks the track's handling entry,
// whose words are copied or rescaled. A rescale whose quotient overflows
// leaves the product in the register, so the field takes its low word.
#include "guest/guest_ops.h"
#include "guest/race_setup/race_setup.h"

namespace {

constexpr uint32_t kGripTable = 0x005B62;     // word per option 3
constexpr uint32_t kEngineTable = 0x005B6A;   // two longs per option 0
constexpr uint32_t kGearTable = 0x005B8A;     // long per option 4, option 0, option 3
constexpr uint32_t kWeightTable3 = 0x008AA2;  // word per option 3
constexpr uint32_t kWeightTable0 = 0x008AAA;  // word per option 0
constexpr uint32_t kSteerTable = 0x005EEA;    // two words per option 3, option 0

// MOVE.W (A0)+,D0; MULU.W #mul,D0; DIVU.W #div,D0; MOVE.W D0,off(A4)
inline void rescale(uint32_t site, uint32_t mul, uint32_t div, uint32_t off) {
  glue_set<16>(D0, glue_nz<16>(m68k_read16(A0))); A0 += 2;                     glue_charge(8);
  D0 = glue_mulu(D0, mul);                                                     glue_charge(58);
  D0 = glue_divu(site, D0, div);                                               glue_charge(144);
  m68k_write16(A4 + off, glue_nz<16>(D0));                                     glue_charge(12);
}

}  // namespace

void func_0089BC() {
  GLUE_ENTER();
  // option 3: the grip word
  /* 0089BC */ glue_set<16>(D0, glue_clr());                                   glue_charge(4);
  /* 0089BE */ glue_set<8>(D0, glue_nz<8>(m68k_read8(A4 + 663)));              glue_charge(12);
  /* 0089C2 */ glue_set<16>(D1, glue_nz<16>(D0));                              glue_charge(4);
  /* 0089C4 */ glue_set<16>(D1, glue_add<16>(D1, D1));                         glue_charge(4);
  /* 0089C6 */ A0 = kGripTable;                                                glue_charge(8);
  /* 0089CA */ m68k_write16(A4 + 744, glue_nz<16>(m68k_read16(A0 + glue_sext16(D1))));  glue_charge(22);
  // option 0: the two engine longs
  /* 0089D0 */ glue_set<16>(D1, glue_clr());                                   glue_charge(4);
  /* 0089D2 */ glue_set<8>(D1, glue_nz<8>(m68k_read8(A4 + 660)));              glue_charge(12);
  /* 0089D6 */ glue_set<16>(D2, glue_nz<16>(D1));                              glue_charge(4);
  /* 0089D8 */ D2 = glue_mulu(D2, 8);                                          glue_charge(58);
  /* 0089DC */ A0 = kEngineTable;                                              glue_charge(8);
  /* 0089E0 */ A0 += glue_sext16(D2);                                          glue_charge(8);
  /* 0089E2 */ m68k_write32(A4 + 704, glue_nz<32>(m68k_read32(A0))); A0 += 4;  glue_charge(24);
  /* 0089E6 */ m68k_write32(A4 + 708, glue_nz<32>(m68k_read32(A0))); A0 += 4;  glue_charge(24);
  // options 4, 0, 3: the gear long
  /* 0089EA */ glue_set<16>(D3, glue_clr());                                   glue_charge(4);
  /* 0089EC */ glue_set<8>(D3, glue_nz<8>(m68k_read8(A4 + 664)));              glue_charge(12);
  /* 0089F0 */ glue_set<16>(D4, glue_nz<16>(D3));                              glue_charge(4);
  /* 0089F2 */ glue_set<16>(D4, glue_lsl<16>(D4, 4));                          glue_charge(14);
  /* 0089F4 */ glue_set<16>(D2, glue_nz<16>(D1));                              glue_charge(4);
  /* 0089F6 */ glue_set<16>(D2, glue_lsl<16>(D2, 2));                          glue_charge(10);
  /* 0089F8 */ glue_set<16>(D4, glue_add<16>(D4, D2));                         glue_charge(4);
  /* 0089FA */ glue_set<16>(D4, glue_add<16>(D4, D0));                         glue_charge(4);
  /* 0089FC */ glue_set<16>(D4, glue_lsl<16>(D4, 2));                          glue_charge(10);
  /* 0089FE */ A0 = kGearTable;                                                glue_charge(8);
  /* 008A02 */ m68k_write32(A4 + 712, glue_nz<32>(m68k_read32(A0 + glue_sext16(D4))));  glue_charge(30);
  // options 3 and 0: the weight word, a 16-bit sum in memory
  /* 008A08 */ glue_set<16>(D0, glue_add<16>(D0, D0));                         glue_charge(4);
  /* 008A0A */ A0 = kWeightTable3;                                             glue_charge(12);
  /* 008A10 */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A0 + glue_sext16(D0))));  glue_charge(14);
  /* 008A14 */ glue_set<16>(D0, glue_lsl<16>(D0, 3));                          glue_charge(12);
  /* 008A16 */ m68k_write16(A4 + 716, glue_nz<16>(D0));                        glue_charge(12);
  /* 008A1A */ glue_set<16>(D1, glue_add<16>(D1, D1));                         glue_charge(4);
  /* 008A1C */ A0 = kWeightTable0;                                             glue_charge(12);
  /* 008A22 */ glue_set<16>(D1, glue_nz<16>(m68k_read16(A0 + glue_sext16(D1))));  glue_charge(14);
  /* 008A26 */ glue_set<16>(D1, glue_lsl<16>(D1, 4));                          glue_charge(14);
  /* 008A28 */ m68k_write16(A4 + 716, glue_add<16>(m68k_read16(A4 + 716), D1));  glue_charge(16);
  // options 3 and 0: the two steering words
  /* 008A2C */ glue_set<16>(D0, glue_clr());                                   glue_charge(4);
  /* 008A2E */ glue_set<8>(D0, glue_nz<8>(m68k_read8(A4 + 663)));              glue_charge(12);
  /* 008A32 */ glue_set<16>(D0, glue_lsl<16>(D0, 4));                          glue_charge(14);
  /* 008A34 */ glue_set<16>(D1, glue_clr());                                   glue_charge(4);
  /* 008A36 */ glue_set<8>(D1, glue_nz<8>(m68k_read8(A4 + 660)));              glue_charge(12);
  /* 008A3A */ glue_set<16>(D1, glue_lsl<16>(D1, 2));                          glue_charge(10);
  /* 008A3C */ glue_set<16>(D0, glue_add<16>(D0, D1));                         glue_charge(4);
  /* 008A3E */ A0 = kSteerTable;                                               glue_charge(8);
  /* 008A42 */ m68k_write16(A4 + 718, glue_nz<16>(m68k_read16(A0 + glue_sext16(D0))));  glue_charge(22);
  /* 008A48 */ m68k_write16(A4 + 720, glue_nz<16>(m68k_read16(A0 + 2 + glue_sext16(D0))));  glue_charge(22);
  // the handling entry: option 2, or option 1 when the track's byte +3 has bit 2
  /* 008A4E */ A0 = m68k_read32(A3V(track_record_ptr));                        glue_charge(16);
  /* 008A52 */ glue_set<16>(D0, glue_clr());                                   glue_charge(4);
  /* 008A54 */ glue_set<8>(D0, glue_nz<8>(m68k_read8(A4 + 662)));              glue_charge(12);
  /* 008A58 */ glue_btst(m68k_read8(A0 + 3), 2);                               glue_charge(16);
  /* 008A5E */ GLUE_BCC_LOCAL(CC_EQ, l_008A64);
  /* 008A60 */ glue_set<8>(D0, glue_nz<8>(m68k_read8(A4 + 661)));              glue_charge(12);
l_008A64:
  /* 008A64 */ A0 = m68k_read32(A0 + 80);                                      glue_charge(16);
  /* 008A68 */ D0 = glue_mulu(D0, 10);                                         glue_charge(58);
  /* 008A6C */ A0 += glue_sext16(D0);                                          glue_charge(8);
  /* 008A6E */ m68k_write16(A4 + 256, glue_nz<16>(m68k_read16(A0))); A0 += 2;  glue_charge(16);
  /* 008A72 */ m68k_write16(A4 + 254, glue_nz<16>(m68k_read16(A0))); A0 += 2;  glue_charge(16);
  /* 008A76 */ rescale(0x008A7C, 0x2000, 192, 252);
  /* 008A84 */ rescale(0x008A8A, 0x2000, 192, 250);
  /* 008A92 */ rescale(0x008A98, 0x7FFF, 100, 258);
  /* 008AA0 */ GLUE_RTS(0);
}
