// Generation step 1: the height profile. From a flat start of 18 records at
// level 0, random sections follow one another to past the end of the track:
// holds (the level stays, or returns to 0 by one step per record), and ramps
// of 2..12 records and step 1..6 whose end level must lie in -12..11 (a
// rejected ramp has used its draws and writes nothing). A closing pass bends
// the last records so that the level is 0 again where the track joins its
// start. Each record gets profile_step (+1) and profile_level (+13).
#include "guest/race_setup/race_setup.h"
#include "guest/guest_ops.h"

namespace {

// A random byte from the track generator compared with a chance: true when
// the byte lies below it (CMP.W, then a branch on N alone).
struct Chance {
  uint32_t address;
  uint32_t multiplier, addend;
};

}  // namespace

void func_002E4E() {
  GLUE_ENTER();
  // Step 1: the four chances, each (parameter x multiplier) / 100 + addend.
  static constexpr uint32_t kParams[4] = {gram::profile_ramp_param, gram::profile_ramp_param,
                                          gram::profile_steep_param, gram::profile_steep_param};
  static constexpr Chance kChances[4] = {{gram::ramp_start_chance, 192, 0},
                                         {gram::ramp_extend_chance, 160, 32},
                                         {gram::ramp_outward_chance, 128, 0},
                                         {gram::ramp_steepen_chance, 160, 32}};
  uint32_t chance[4];
  // Four blocks of five instructions, 20 bytes apart (the first block's
  // addresses are shown).
  for (uint32_t i = 0; i < 4; i++) {
    const uint32_t block = 20 * i;
    /* 002E4E */ glue_set<16>(D0, glue_nz<16>(m68k_read16(guest_a3(gram::a3_disp(kParams[i])))));  glue_charge(12);
    /* 002E52 */ D0 = glue_mulu(D0, kChances[i].multiplier);                 glue_charge(58);
    /* 002E56 */ D0 = glue_divu(0x002E56 + block, D0, 100);                  glue_charge(144);
    /* 002E5A */ glue_set<16>(D0, glue_add<16>(D0, kChances[i].addend));     glue_charge(8);
    chance[i] = D0 & 0xFFFF;
    /* 002E5E */ m68k_write16(guest_a3(gram::a3_disp(kChances[i].address)), glue_nz<16>(D0));  glue_charge(12);
  }
  // No section is ever accepted, and the section loop never ends, when every
  // section is a ramp of step 6 (start and steepen chances 256 or more) that
  // cannot fit from level 0: 12 records long either way (extend chance 256
  // or more), or turned upwards (outward chance 256 or more), where 2 records
  // already reach +12.
  const bool endless = chance[0] >= 256 && chance[3] >= 256 && (chance[1] >= 256 || chance[2] >= 256);

  // Step 2: the flat start, 18 records at level 0.
  /* 002E9E */ A0 = m68k_read32(A3V(segment_table_ptr));                     glue_charge(16);
  /* 002EA2 */ glue_set<16>(D7, glue_nz<16>(m68k_read16(A3V(generation_start_index))));  glue_charge(12);
  /* 002EA6 */ D5 = glue_nz<32>(0);                                          glue_charge(4);
  /* 002EA8 */ D1 = glue_nz<32>(18);                                         glue_charge(4);
  /* 002EAA */ GLUE_BSR_W(002EAA, 002F9C);

  // Step 3: a ramp or a hold.
l_002EAE:
  /* 002EAE */ GLUE_BSR_W(002EAE, 0036E2);
  /* 002EB2 */ glue_set<16>(D0, glue_nz<16>(D0 & 0xFF));                     glue_charge(8);
  /* 002EB6 */ glue_cmp<16>(D0, m68k_read16(A3V(ramp_start_chance)));        glue_charge(12);
  /* 002EBA */ GLUE_BCC_LOCAL(CC_PL, l_002F22);

  // Step 4: ramp length 2..12.
  /* 002EBE */ D1 = glue_nz<32>(2);                                          glue_charge(4);
l_002EC0:
  /* 002EC0 */ GLUE_BSR_W(002EC0, 0036E2);
  /* 002EC4 */ glue_set<16>(D0, glue_nz<16>(D0 & 0xFF));                     glue_charge(8);
  /* 002EC8 */ glue_cmp<16>(D0, m68k_read16(A3V(ramp_extend_chance)));       glue_charge(12);
  /* 002ECC */ GLUE_BCC_LOCAL(CC_PL, l_002ED6);
  /* 002ECE */ glue_set<16>(D1, glue_add<16>(D1, 2));                        glue_charge(4);
  /* 002ED0 */ glue_cmp<16>(D1, 12);                                         glue_charge(8);
  /* 002ED4 */ GLUE_BCC_LOCAL(CC_NE, l_002EC0);

  // Step 5: ramp magnitude 1..6.
l_002ED6:
  /* 002ED6 */ D2 = glue_nz<32>(1);                                          glue_charge(4);
l_002ED8:
  /* 002ED8 */ GLUE_BSR_W(002ED8, 0036E2);
  /* 002EDC */ glue_set<16>(D0, glue_nz<16>(D0 & 0xFF));                     glue_charge(8);
  /* 002EE0 */ glue_cmp<16>(D0, m68k_read16(A3V(ramp_steepen_chance)));      glue_charge(12);
  /* 002EE4 */ GLUE_BCC_LOCAL(CC_PL, l_002EEE);
  /* 002EE6 */ glue_set<16>(D2, glue_add<16>(D2, 1));                        glue_charge(4);
  /* 002EE8 */ glue_cmp<16>(D2, 6);                                          glue_charge(8);
  /* 002EEC */ GLUE_BCC_LOCAL(CC_NE, l_002ED8);

  // Step 6: direction towards level 0 from the current level, reversed on a
  // draw below ramp_outward_chance.
l_002EEE:
  /* 002EEE */ D3 = glue_nz<32>(0xFFFFFFFF);                                 glue_charge(4);
  /* 002EF0 */ glue_nz<8>(D5);                                               glue_charge(4);
  /* 002EF2 */ GLUE_BCC_LOCAL(CC_PL, l_002EF6);
  /* 002EF4 */ D3 = glue_nz<32>(1);                                          glue_charge(4);
l_002EF6:
  /* 002EF6 */ GLUE_BSR_W(002EF6, 0036E2);
  /* 002EFA */ glue_set<16>(D0, glue_nz<16>(D0 & 0xFF));                     glue_charge(8);
  /* 002EFE */ glue_cmp<16>(D0, m68k_read16(A3V(ramp_outward_chance)));      glue_charge(12);
  /* 002F02 */ GLUE_BCC_LOCAL(CC_PL, l_002F06);
  /* 002F04 */ glue_set<16>(D3, glue_neg<16>(D3));                           glue_charge(4);

  // Step 7: the end level must lie in -12..11.
l_002F06:
  /* 002F06 */ glue_set<16>(D4, glue_nz<16>(D3));                            glue_charge(4);
  /* 002F08 */ D4 = glue_muls(D4, D2);                                       glue_charge(54);
  /* 002F0A */ D4 = glue_muls(D4, D1);                                       glue_charge(54);
  /* 002F0C */ glue_set<8>(D4, glue_add<8>(D4, D5));                         glue_charge(4);
  /* 002F0E */ glue_cmp<8>(D4, 12);                                          glue_charge(8);
  if (endless && glue_cc(CC_PL)) glue_wait_loop_yield();  // runs on, yielding to the host every pass
  /* 002F12 */ GLUE_BCC_LOCAL(CC_PL, l_002EAE);
  /* 002F14 */ glue_cmp<8>(D4, 0xF4);                                        glue_charge(8);
  if (endless && glue_cc(CC_MI)) glue_wait_loop_yield();
  /* 002F18 */ GLUE_BCC_LOCAL(CC_MI, l_002EAE);

  // Step 8: the ramp.
  /* 002F1A */ GLUE_BSR_W(002F1A, 002F82);
  /* 002F1E */ GLUE_BRA_LOCAL(l_002F28);

  // Step 9: a hold of 2 records.
l_002F22:
  /* 002F22 */ D1 = glue_nz<32>(2);                                          glue_charge(4);
  /* 002F24 */ GLUE_BSR_W(002F24, 002F9C);

  // Step 10: on until D7 has passed segment_count.
l_002F28:
  /* 002F28 */ glue_cmp<16>(D7, m68k_read16(A3V(segment_count)));            glue_charge(12);
  /* 002F2C */ GLUE_BCC_LOCAL(CC_EQ, l_002EAE);
  /* 002F2E */ GLUE_BCC_LOCAL(CC_MI, l_002EAE);

  // Step 11: closing pass, the first record back from segment_count whose
  // level in absolute value does not exceed its distance k = D5.
  /* 002F32 */ A0 = m68k_read32(A3V(segment_table_ptr));                     glue_charge(16);
  /* 002F36 */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A3V(segment_count))));  glue_charge(12);
  /* 002F3A */ glue_set<16>(D0, glue_lsl<16>(D0, 4));                        glue_charge(14);
  /* 002F3C */ A0 += glue_sext16(D0);                                        glue_charge(8);
  /* 002F3E */ D5 = glue_nz<32>(0);                                          glue_charge(4);
l_002F40:
  /* 002F40 */ glue_set<16>(D5, glue_add<16>(D5, 1));                        glue_charge(4);
  /* 002F42 */ A0 -= glue_sext16(TrackSegment::size);                         glue_charge(12);
  /* 002F46 */ glue_set<8>(D1, glue_nz<8>(m68k_read8(A0 + TrackSegment::profile_level)));  glue_charge(12);
  /* 002F4A */ GLUE_BCC_LOCAL(CC_PL, l_002F4E);
  /* 002F4C */ glue_set<8>(D1, glue_neg<8>(D1));                             glue_charge(4);
l_002F4E:
  /* 002F4E */ glue_cmp<8>(D1, D5);                                          glue_charge(4);
  /* 002F50 */ GLUE_BCC_LOCAL(CC_EQ, l_002F54);
  /* 002F52 */ GLUE_BCC_LOCAL(CC_PL, l_002F40);

  // Step 12: direction of the closing ramp: 0 at level 0, +1 below, -1 above.
l_002F54:
  /* 002F54 */ D0 = glue_nz<32>(0);
  /* 002F56 */ glue_nz<8>(m68k_read8(A0 + TrackSegment::profile_level));
  /* 002F5A */ if (glue_cc(CC_EQ)) {
                 glue_charge(26);
                 goto l_002F64;
               }
  /* 002F5C */ D0 = glue_nz<32>(glue_cc(CC_MI) ? 1 : 0xFFFFFFFF);            glue_charge(46);

  // Step 13: k + 1 records of the closing ramp; the steps are 0 once the
  // level has reached 0.
l_002F64:
  /* 002F64 */ m68k_write8(A0 + TrackSegment::profile_step, glue_nz<8>(D0));  glue_charge(12);
  /* 002F68 */ glue_set<8>(D2, glue_nz<8>(m68k_read8(A0 + TrackSegment::profile_level)));  glue_charge(12);
  /* 002F6C */ glue_set<8>(D2, glue_add<8>(D2, D0));                         glue_charge(4);
  /* 002F6E */ glue_nz<8>(D2);                                               glue_charge(4);
  /* 002F70 */ GLUE_BCC_LOCAL(CC_NE, l_002F74);
  /* 002F72 */ D0 = glue_nz<32>(0);                                          glue_charge(4);
l_002F74:
  /* 002F74 */ m68k_write8(A0 + TrackSegment::size + TrackSegment::profile_level, glue_nz<8>(D2));  glue_charge(12);
  /* 002F78 */ A0 += TrackSegment::size;                                     glue_charge(8);
  /* 002F7C */ GLUE_DBRA(5, l_002F64);
  /* 002F80 */ GLUE_RTS(0);
}

// Ramp writer: D1 records of step D3 x D2 from level D5.B; D7 += D1.
void func_002F82() {
  GLUE_ENTER();
  /* 002F82 */ glue_set<16>(D4, glue_nz<16>(D3));                            glue_charge(4);
  /* 002F84 */ D4 = glue_muls(D4, D2);                                       glue_charge(54);
  /* 002F86 */ glue_set<16>(D7, glue_add<16>(D7, D1));                       glue_charge(4);
l_002F88:
  /* 002F88 */ m68k_write8(A0 + TrackSegment::profile_step, glue_nz<8>(D4)); glue_charge(12);
  /* 002F8C */ m68k_write8(A0 + TrackSegment::profile_level, glue_nz<8>(D5));  glue_charge(12);
  /* 002F90 */ glue_set<8>(D5, glue_add<8>(D5, D4));                         glue_charge(4);
  /* 002F92 */ A0 += glue_sext16(TrackSegment::size);                        glue_charge(12);
  /* 002F96 */ glue_set<16>(D1, glue_sub<16>(D1, 1));                        glue_charge(4);
  /* 002F98 */ GLUE_BCC_LOCAL(CC_NE, l_002F88);
  /* 002F9A */ GLUE_RTS(0);
}

// Hold of D1 records at level D5.B; at a non-zero level, one draw in four
// turns it into a ramp back to level 0 (tail into the ramp writer).
void func_002F9C() {
  GLUE_ENTER();
  /* 002F9C */ glue_nz<8>(D5);                                               glue_charge(4);
  /* 002F9E */ GLUE_BCC_LOCAL(CC_EQ, l_002FC0);
  /* 002FA0 */ GLUE_BSR_W(002FA0, 0036E2);
  /* 002FA4 */ glue_set<16>(D0, glue_nz<16>(D0 & 0xFF));                     glue_charge(8);
  /* 002FA8 */ glue_cmp<16>(D0, 0x40);                                       glue_charge(8);
  /* 002FAC */ GLUE_BCC_LOCAL(CC_PL, l_002FC0);
  /* 002FAE */ D3 = glue_nz<32>(0xFFFFFFFF);                                 glue_charge(4);
  /* 002FB0 */ glue_set<8>(D1, glue_nz<8>(D5));                              glue_charge(4);
  /* 002FB2 */ GLUE_BCC_LOCAL(CC_PL, l_002FB8);
  /* 002FB4 */ D3 = glue_nz<32>(1);                                          glue_charge(4);
  /* 002FB6 */ glue_set<8>(D1, glue_neg<8>(D1));                             glue_charge(4);
l_002FB8:
  /* 002FB8 */ D2 = glue_nz<32>(1);                                          glue_charge(4);
  /* 002FBA */ glue_set<16>(D1, glue_nz<16>(D1 & 0xFF));                     glue_charge(8);
  /* 002FBE */ GLUE_BRA(002F82);
l_002FC0:
  /* 002FC0 */ glue_set<16>(D7, glue_add<16>(D7, D1));                       glue_charge(4);
l_002FC2:
  /* 002FC2 */ m68k_read8(A0 + TrackSegment::profile_step);
               m68k_write8(A0 + TrackSegment::profile_step, glue_clr());     glue_charge(16);
  /* 002FC6 */ m68k_write8(A0 + TrackSegment::profile_level, glue_nz<8>(D5));  glue_charge(12);
  /* 002FCA */ A0 += glue_sext16(TrackSegment::size);                        glue_charge(12);
  /* 002FCE */ glue_set<16>(D1, glue_sub<16>(D1, 1));                        glue_charge(4);
  /* 002FD0 */ GLUE_BCC_LOCAL(CC_NE, l_002FC2);
  /* 002FD2 */ GLUE_RTS(0);
}
