// Road-table kernel set C (TrackRecord +3 bit 4 with bit 3 clear): the twin
// of set B (kernel_b.cpp), with the far flag at depth words >= $0A00 and its
// line routines' table at $007E78.
#include "guest/guest_ops.h"
#include "guest/road/register_run.h"
#include "guest/road/road.h"

namespace {

// Fills a run of view lines, from D2 up to but not including D6, choosing how each line is written
// from its depth and from the road position in D5. func_007DFC turns the start line into table
// pointers and splits D5, then falls into func_007E48, which looks up a pattern value for the line
// and jumps to a line routine. The line routines below write one word through A4 and part of an
// 8-byte entry through A1, step the shared registers and return to func_007E48 until D2 equals D6.
// All loop state lives in guest registers: only D0 is scratch between lines, so a routine must
// leave the rest ready for the next one.
constexpr uint32_t kFarDepth = 0x0A00;
// Holds 32-bit routine addresses. The index is the pattern value 0-7 plus an entry offset kept in
// the high half of D3: value 3 with offset 8 is entry 11, so the long at $007E78 + $2C = $007EA4
// is used.
constexpr uint32_t kLineTable = 0x007E78;

}  // namespace

// Scales D2 by doubling D0 step by step: A4 moves 2 bytes per line, A2 6 (2 + 4) and A1 8. D4
// drops by D2, so line k gets the same D4 value wherever the run starts. D0's incoming value must
// go into D7 first, because D0 is then reused for the scaling, and that D7 sum waits on the stack
// while D7 serves as scratch. The caller's low word of D3 moves to the high half, and the cleared
// low half becomes the far flag.
void func_007DFC() {
  // D5 = $00059A30 splits three ways: the high word 5 selects a byte of segment_pattern_index, and
  // that byte times 4 locates a four-byte pattern for A0; bits 14-15 give D1 = 2; bits 4-13 give
  // D5 = $01A3. D5 is copied to D7 before the rotate, which would otherwise destroy the two top
  // bits.
  GLUE_ENTER();
  /* 007DFC */ glue_set<16>(D7, glue_add<16>(D7, D0));                                        glue_charge(4);
  /* 007DFE */ A7 -= 2; m68k_write16(A7, glue_nz<16>(D7));                                    glue_charge(8);
  /* 007E00 */ glue_swap(D5);                                                                 glue_charge(4);
  /* 007E02 */ guest_move_d<16>(D7, D5);                                                      glue_charge(4);
  /* 007E04 */ glue_swap(D5);                                                                 glue_charge(4);
  /* 007E06 */ guest_move_d<16>(D2, D0);                                                      glue_charge(4);
  /* 007E08 */ glue_set<16>(D0, glue_add<16>(D0, D0));                                        glue_charge(4);
  /* 007E0A */ A4 += glue_sext16(D0);                                                         glue_charge(8);
  /* 007E0C */ A2 += glue_sext16(D0);                                                         glue_charge(8);
  /* 007E0E */ glue_set<16>(D0, glue_add<16>(D0, D0));                                        glue_charge(4);
  /* 007E10 */ A2 += glue_sext16(D0);                                                         glue_charge(8);
  /* 007E12 */ glue_set<16>(D0, glue_add<16>(D0, D0));                                        glue_charge(4);
  /* 007E14 */ A1 += glue_sext16(D0);                                                         glue_charge(8);
  /* 007E16 */ A0 = A3V(segment_pattern_index);                                               glue_charge(8);
  /* 007E1A */ guest_move_d<8>(D7, m68k_read8(A0 + glue_sext16(D7)));                         glue_charge(14);
  /* 007E1E */ glue_set<16>(D7, glue_nz<16>(D7 & 0x00FF));                                    glue_charge(8);
  /* 007E22 */ glue_set<16>(D7, glue_add<16>(D7, D7));                                        glue_charge(4);
  /* 007E24 */ glue_set<16>(D7, glue_add<16>(D7, D7));                                        glue_charge(4);
  /* 007E26 */ A0 = gram::segment_patterns;                                                   glue_charge(12);
  /* 007E2C */ A0 += glue_sext16(D7);                                                         glue_charge(8);
  /* 007E2E */ D7 = glue_nz<32>(D5);                                                          glue_charge(4);
  /* 007E30 */ glue_set<16>(D5, glue_ror<16>(D5, 4));                                         glue_charge(14);
  /* 007E32 */ glue_set<16>(D5, glue_nz<16>(D5 & 0x03FF));                                    glue_charge(8);
  /* 007E36 */ D7 = glue_asl<32>(D7, 2);                                                      glue_charge(12);
  /* 007E38 */ glue_swap(D7);                                                                 glue_charge(4);
  /* 007E3A */ glue_set<16>(D7, glue_nz<16>(D7 & 0x0003));                                    glue_charge(8);
  /* 007E3E */ guest_move_d<16>(D1, D7);                                                      glue_charge(4);
  /* 007E40 */ glue_set<16>(D4, glue_sub<16>(D4, D2));                                        glue_charge(4);
  /* 007E42 */ glue_swap(D3);                                                                 glue_charge(4);
  /* 007E44 */ glue_set<16>(D3, glue_clr());                                                  glue_charge(4);
  /* 007E46 */ guest_move_d<16>(D7, m68k_read16(A7)); A7 += 2;                                glue_charge(8);
  // No line to write: back to the frame body.
  if (uint16_t(D2) >= uint16_t(D6)) GLUE_RTS(0);
  // D2 is below D6 here, which the loop relies on: the line routines stop on equality alone, so a
  // start at or past D6 would run on until the word wrapped round.
  GLUE_FALL(007E48);
}

// Picks the routine for one line and enters it by pushing its address and executing RTS. The
// caller's return address is then back on top of the stack, so the line routine's own RTS ends the
// whole run.
void func_007E48() {
  // The far flag is taken from the depth word before D5 is added, so it depends on depth alone and
  // not on the position within the segment. Only the low byte of D3 is written; the byte above it
  // stays zero from func_007DFC, which lets the line routines test the whole word.
  GLUE_ENTER();
  /* 007E48 */ guest_move_d<16>(D0, m68k_read16(A2));                                         glue_charge(8);
  /* 007E4A */ glue_cmp<16>(D0, kFarDepth);                                                   glue_charge(8);
  /* 007E4E */ glue_set<8>(D3, glue_scc(CC_GE));                                              glue_charge(6);
  /* 007E50 */ glue_set<16>(D0, glue_add<16>(D0, D5));                                        glue_charge(4);
  /* 007E52 */ GLUE_BCC_LOCAL(CC_PL, quarters);
  /* 007E54 */ guest_move_d<16>(D0, 0x7FFF);                                                  glue_charge(8);
// Rotating left by 6 brings bits 10-15 down, so the index rises by one per $0400 of depth. With
// depth $0B00, D5 = $01A3 and D1 = 2, the sum $0CA3 gives 3, plus 2 is 5: the second byte of the
// pattern after the selected one. The clamp limits the first part to 31 and the index to 34. D3 is
// swapped twice so that its entry offset can be added while the far flag ends up in the low word
// again.
quarters:
  /* 007E58 */ glue_set<16>(D0, glue_rol<16>(D0, 6));                                         glue_charge(18);
  /* 007E5A */ glue_set<16>(D0, glue_nz<16>(D0 & 0x003F));                                    glue_charge(8);
  /* 007E5E */ glue_set<16>(D0, glue_add<16>(D0, D1));                                        glue_charge(4);
  /* 007E60 */ guest_move_d<8>(D0, m68k_read8(A0 + glue_sext16(D0)));                         glue_charge(14);
  /* 007E64 */ glue_set<16>(D0, glue_nz<16>(D0 & 0x0007));                                    glue_charge(8);
  /* 007E68 */ glue_swap(D3);                                                                 glue_charge(4);
  /* 007E6A */ glue_set<16>(D0, glue_add<16>(D0, D3));                                        glue_charge(4);
  /* 007E6C */ glue_swap(D3);                                                                 glue_charge(4);
  /* 007E6E */ glue_set<16>(D0, glue_lsl<16>(D0, 2));                                         glue_charge(10);
  /* 007E70 */ D0 = glue_nz<32>(m68k_read32(kLineTable + glue_sext16(D0)));                   glue_charge(18);
  /* 007E74 */ A7 -= 4; m68k_write32(A7, glue_nz<32>(D0));                                    glue_charge(12);
  /* 007E76 */ GLUE_RTS(-4);
}

// Near form: stores D4 in the first word of the A1 entry and leaves the second word as it was. A
// nonzero far flag hands the line to func_007F3C before anything is written.
void func_007EF8() {
  GLUE_ENTER();
  /* 007EF8 */ glue_nz<16>(D3);                                                               glue_charge(4);
  /* 007EFA */ GLUE_BCC(CC_NE, 007F3C);
  /* 007EFC */ m68k_write16(A4, glue_nz<16>(0x0090)); A4 += 2;                                glue_charge(12);
  /* 007F00 */ m68k_write16(A1, glue_nz<16>(D4));                                             glue_charge(8);
  // The arguments are the number of instructions and the sum of their charges, 4 + 8 + 8 + 4 + 4 +
  // 4 = 32, and must follow any edit of the body. The compare has to stay last, since the branch
  // after the run uses its flags.
  road_register_run(6, 32, [](auto charge) {
    /* 007F02 */ glue_set<16>(D4, glue_sub<16>(D4, 1));                                       charge(4);
    /* 007F04 */ A1 += 8;                                                                     charge(8);
    /* 007F08 */ A2 += 6;                                                                     charge(8);
    /* 007F0C */ glue_set<16>(D7, glue_add<16>(D7, 1));                                       charge(4);
    /* 007F0E */ glue_set<16>(D2, glue_add<16>(D2, 1));                                       charge(4);
    /* 007F10 */ glue_cmp<16>(D2, D6);                                                        charge(4);
  });
  /* 007F12 */ GLUE_BCC(CC_NE, 007E48);
  /* 007F16 */ GLUE_RTS(0);
}

// Near form with the A4 word negated: $FF70 is -$90, and the second word of the entry is raised by
// the same $90, so $0150 becomes $01E0. Far lines go to func_007F66 instead.
void func_007F18() {
  GLUE_ENTER();
  /* 007F18 */ glue_nz<16>(D3);                                                               glue_charge(4);
  /* 007F1A */ GLUE_BCC(CC_NE, 007F66);
  /* 007F1C */ m68k_write16(A4, glue_nz<16>(0xFF70)); A4 += 2;                                glue_charge(12);
  /* 007F20 */ m68k_write16(A1, glue_nz<16>(D4)); A1 += 2;                                    glue_charge(8);
  /* 007F22 */ glue_set<16>(D4, glue_sub<16>(D4, 1));                                         glue_charge(4);
  /* 007F24 */ m68k_write16(A1, glue_add<16>(m68k_read16(A1), 0x0090)); A1 += 2;              glue_charge(16);
  // A1 has already moved 4 bytes with the two writes, so 4 more complete the 8-byte entry.
  road_register_run(5, 28, [](auto charge) {
    /* 007F28 */ A1 += 4;                                                                     charge(8);
    /* 007F2C */ A2 += 6;                                                                     charge(8);
    /* 007F30 */ glue_set<16>(D7, glue_add<16>(D7, 1));                                       charge(4);
    /* 007F32 */ glue_set<16>(D2, glue_add<16>(D2, 1));                                       charge(4);
    /* 007F34 */ glue_cmp<16>(D2, D6);                                                        charge(4);
  });
  /* 007F36 */ GLUE_BCC(CC_NE, 007E48);
  /* 007F3A */ GLUE_RTS(0);
}

// Far counterpart of func_007EF8, with $0048 as half of $0090. The second word x becomes (x + D7)
// / 2 - D7 + $0120, where D7 goes up by one per line.
void func_007F3C() {
  GLUE_ENTER();
  /* 007F3C */ m68k_write16(A4, glue_nz<16>(0x0048)); A4 += 2;                                glue_charge(12);
  /* 007F40 */ m68k_write16(A1, glue_nz<16>(D4)); A1 += 2;                                    glue_charge(8);
  /* 007F42 */ glue_set<16>(D4, glue_sub<16>(D4, 1));                                         glue_charge(4);
  /* 007F44 */ guest_move_d<16>(D0, m68k_read16(A1));                                         glue_charge(8);
  /* 007F46 */ glue_set<16>(D0, glue_add<16>(D0, D7));                                        glue_charge(4);
  /* 007F48 */ glue_set<16>(D0, glue_lsr<16>(D0, 1));                                         glue_charge(8);
  // With x = $0100 and D7 = $0010, the halved sum is $0088; taking off D7 leaves $0078 and the
  // constant makes $0198. The arithmetic is 16-bit, so a difference below zero wraps and the
  // addition brings it back.
  road_register_run(2, 12, [](auto charge) {
    /* 007F4A */ glue_set<16>(D0, glue_sub<16>(D0, D7));                                      charge(4);
    /* 007F4C */ glue_set<16>(D0, glue_add<16>(D0, 0x0120));                                  charge(8);
  });
  /* 007F50 */ m68k_write16(A1, glue_nz<16>(D0)); A1 += 2;                                    glue_charge(8);
  // D7 is stepped only here, after both of its uses above, so the sum and the subtraction see the
  // same value.
  road_register_run(5, 28, [](auto charge) {
    /* 007F52 */ A1 += 4;                                                                     charge(8);
    /* 007F56 */ A2 += 6;                                                                     charge(8);
    /* 007F5A */ glue_set<16>(D7, glue_add<16>(D7, 1));                                       charge(4);
    /* 007F5C */ glue_set<16>(D2, glue_add<16>(D2, 1));                                       charge(4);
    /* 007F5E */ glue_cmp<16>(D2, D6);                                                        charge(4);
  });
  /* 007F60 */ GLUE_BCC(CC_NE, 007E48);
  /* 007F64 */ GLUE_RTS(0);
}

// Far counterpart of func_007F18: $FFB8 is -$48, half of -$90.
void func_007F66() {
  GLUE_ENTER();
  /* 007F66 */ m68k_write16(A4, glue_nz<16>(0xFFB8)); A4 += 2;                                glue_charge(12);
  /* 007F6A */ m68k_write16(A1, glue_nz<16>(D4)); A1 += 2;                                    glue_charge(8);
  /* 007F6C */ glue_set<16>(D4, glue_sub<16>(D4, 1));                                         glue_charge(4);
  /* 007F6E */ guest_move_d<16>(D0, m68k_read16(A1));                                         glue_charge(8);
  /* 007F70 */ glue_set<16>(D0, glue_add<16>(D0, D7));                                        glue_charge(4);
  /* 007F72 */ glue_set<16>(D0, glue_lsr<16>(D0, 1));                                         glue_charge(8);
  // $0168 is func_007F3C's $0120 plus $48, matching the negated A4 word as the $90 does in the
  // near form. The same x = $0100 and D7 = $0010 give $01E0 here.
  road_register_run(2, 12, [](auto charge) {
    /* 007F74 */ glue_set<16>(D0, glue_sub<16>(D0, D7));                                      charge(4);
    /* 007F76 */ glue_set<16>(D0, glue_add<16>(D0, 0x0168));                                  charge(8);
  });
  /* 007F7A */ m68k_write16(A1, glue_nz<16>(D0)); A1 += 2;                                    glue_charge(8);
  // When D2 reaches D6, the pointers are left one entry past the last line written.
  road_register_run(5, 28, [](auto charge) {
    /* 007F7C */ A1 += 4;                                                                     charge(8);
    /* 007F80 */ A2 += 6;                                                                     charge(8);
    /* 007F84 */ glue_set<16>(D7, glue_add<16>(D7, 1));                                       charge(4);
    /* 007F86 */ glue_set<16>(D2, glue_add<16>(D2, 1));                                       charge(4);
    /* 007F88 */ glue_cmp<16>(D2, D6);                                                        charge(4);
  });
  /* 007F8A */ GLUE_BCC(CC_NE, 007E48);
  /* 007F8E */ GLUE_RTS(0);
}
