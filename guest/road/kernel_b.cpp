// Road-table kernel set B (TrackRecord +3 bit 3): the head prepares the start
// line's pointers, the pattern window and the quarter and fine position; the
// core sets the far flag (depth word >= $1100, signed) in D3.b, takes the low
// three bits of the pattern byte as the line's code and continues at the long
// the cartridge's table at $007CE4 holds for it (pushed, then RTS: the
// dispatcher finds the line routine). The keep and raise routines hand a far
// line on to the rebuild routines. Set C (kernel_c.cpp) is its twin.
#include "guest/guest_ops.h"
#include "guest/road/register_run.h"
#include "guest/road/road.h"

namespace {

// The compare against this is on signed words: $1100 itself already counts as far, $10FF is near,
// and a depth word with bit 15 set is near too.
constexpr uint32_t kFarDepth = 0x1100;
// Holds one long per entry. The index is the line's code plus the base in the high half of D3,
// times 4: with base 0, code 5 reads the long at $007CF8.
constexpr uint32_t kLineTable = 0x007CE4;

}  // namespace

// Turns the start line in D0 and the 32-bit position in D5 into the state the core expects. The
// high word of D5 picks a byte of segment_pattern_index, and that byte times 4 gives the start of
// the pattern window in A0. Bits 14-15 of D5 become the quarter in D1, and bits 4-13 the fine
// position left in D5.w. For D5 = $00059340 that is entry 5, quarter 2 and fine position $134.
void func_007C68() {
  // D7 plus the start line is kept on the stack while D7 serves as scratch, and must be popped
  // before either way out, as RTS takes its return address from the same stack. Doubling D0 step
  // by step moves A4 by 2, A2 by 2 + 4 = 6 and A1 by 8 bytes per skipped line. These offsets are
  // sign-extended words, so a start line of 4,096 or more would move A1 backwards. The swap of D3
  // saves the caller's low word as the table base in the high half and leaves a cleared low word
  // for the far flag.
  GLUE_ENTER();
  /* 007C68 */ glue_set<16>(D7, glue_add<16>(D7, D0));                                        glue_charge(4);
  /* 007C6A */ A7 -= 2; m68k_write16(A7, glue_nz<16>(D7));                                    glue_charge(8);
  /* 007C6C */ glue_swap(D5);                                                                 glue_charge(4);
  /* 007C6E */ guest_move_d<16>(D7, D5);                                                      glue_charge(4);
  /* 007C70 */ glue_swap(D5);                                                                 glue_charge(4);
  /* 007C72 */ guest_move_d<16>(D2, D0);                                                      glue_charge(4);
  /* 007C74 */ glue_set<16>(D0, glue_add<16>(D0, D0));                                        glue_charge(4);
  /* 007C76 */ A4 += glue_sext16(D0);                                                         glue_charge(8);
  /* 007C78 */ A2 += glue_sext16(D0);                                                         glue_charge(8);
  /* 007C7A */ glue_set<16>(D0, glue_add<16>(D0, D0));                                        glue_charge(4);
  /* 007C7C */ A2 += glue_sext16(D0);                                                         glue_charge(8);
  /* 007C7E */ glue_set<16>(D0, glue_add<16>(D0, D0));                                        glue_charge(4);
  /* 007C80 */ A1 += glue_sext16(D0);                                                         glue_charge(8);
  /* 007C82 */ A0 = A3V(segment_pattern_index);                                               glue_charge(8);
  /* 007C86 */ guest_move_d<8>(D7, m68k_read8(A0 + glue_sext16(D7)));                         glue_charge(14);
  /* 007C8A */ glue_set<16>(D7, glue_nz<16>(D7 & 0x00FF));                                    glue_charge(8);
  /* 007C8E */ glue_set<16>(D7, glue_add<16>(D7, D7));                                        glue_charge(4);
  /* 007C90 */ glue_set<16>(D7, glue_add<16>(D7, D7));                                        glue_charge(4);
  /* 007C92 */ A0 = gram::segment_patterns;                                                   glue_charge(12);
  /* 007C98 */ A0 += glue_sext16(D7);                                                         glue_charge(8);
  /* 007C9A */ D7 = glue_nz<32>(D5);                                                          glue_charge(4);
  /* 007C9C */ glue_set<16>(D5, glue_ror<16>(D5, 4));                                         glue_charge(14);
  /* 007C9E */ glue_set<16>(D5, glue_nz<16>(D5 & 0x03FF));                                    glue_charge(8);
  /* 007CA2 */ D7 = glue_asl<32>(D7, 2);                                                      glue_charge(12);
  /* 007CA4 */ glue_swap(D7);                                                                 glue_charge(4);
  /* 007CA6 */ glue_set<16>(D7, glue_nz<16>(D7 & 0x0003));                                    glue_charge(8);
  /* 007CAA */ guest_move_d<16>(D1, D7);                                                      glue_charge(4);
  /* 007CAC */ glue_set<16>(D4, glue_sub<16>(D4, D2));                                        glue_charge(4);
  /* 007CAE */ glue_swap(D3);                                                                 glue_charge(4);
  /* 007CB0 */ glue_set<16>(D3, glue_clr());                                                  glue_charge(4);
  /* 007CB2 */ guest_move_d<16>(D7, m68k_read16(A7)); A7 += 2;                                glue_charge(8);
  // No line to write: back to the frame body.
  if (uint16_t(D2) >= uint16_t(D6)) GLUE_RTS(0);
  // From here D2 is below D6 as an unsigned word. The loop depends on it: the line routines step
  // D2 first and then test only for equality, so entering with D2 = D6 would write 65,536 lines
  // before the two met again.
  GLUE_FALL(007CB4);
}

// Runs once per line and writes no line data; it only chooses the routine that does. It expects A2
// at the line's depth word, A0 at the pattern window, D1 and D5.w as the head left them, and the
// table base in the high half of D3. D0 is scratch.
void func_007CB4() {
  // The far flag is taken from the bare depth word, before the fine position is added. It fills
  // only the low byte of D3, yet the line routines test the whole word, so the byte above it has
  // to stay 0 as the head cleared it.
  GLUE_ENTER();
  /* 007CB4 */ guest_move_d<16>(D0, m68k_read16(A2));                                         glue_charge(8);
  /* 007CB6 */ glue_cmp<16>(D0, kFarDepth);                                                   glue_charge(8);
  /* 007CBA */ glue_set<8>(D3, glue_scc(CC_GE));                                              glue_charge(6);
  /* 007CBC */ glue_set<16>(D0, glue_add<16>(D0, D5));                                        glue_charge(4);
  /* 007CBE */ GLUE_BCC_LOCAL(CC_PL, quarters);
  /* 007CC0 */ guest_move_d<16>(D0, 0x7FFF);                                                  glue_charge(8);
// Rotating left by 6 and masking is a division by 1,024, the length of a quarter in depth units.
// Depth $1100 plus fine position $134 is $1234, which gives 4; with quarter 2 the code comes from
// byte 6 of the window. The limit of $7FFF keeps the count at 31 or less, so the highest byte read
// is 34. D3 is swapped only to add the base and swapped back at once, which returns the far flag
// to the low word.
quarters:
  /* 007CC4 */ glue_set<16>(D0, glue_rol<16>(D0, 6));                                         glue_charge(18);
  /* 007CC6 */ glue_set<16>(D0, glue_nz<16>(D0 & 0x003F));                                    glue_charge(8);
  /* 007CCA */ glue_set<16>(D0, glue_add<16>(D0, D1));                                        glue_charge(4);
  /* 007CCC */ guest_move_d<8>(D0, m68k_read8(A0 + glue_sext16(D0)));                         glue_charge(14);
  /* 007CD0 */ glue_set<16>(D0, glue_nz<16>(D0 & 0x0007));                                    glue_charge(8);
  /* 007CD4 */ glue_swap(D3);                                                                 glue_charge(4);
  /* 007CD6 */ glue_set<16>(D0, glue_add<16>(D0, D3));                                        glue_charge(4);
  /* 007CD8 */ glue_swap(D3);                                                                 glue_charge(4);
  /* 007CDA */ glue_set<16>(D0, glue_lsl<16>(D0, 2));                                         glue_charge(10);
  /* 007CDC */ D0 = glue_nz<32>(m68k_read32(kLineTable + glue_sext16(D0)));                   glue_charge(18);
  /* 007CE0 */ A7 -= 4; m68k_write32(A7, glue_nz<32>(D0));                                    glue_charge(12);
  /* 007CE2 */ GLUE_RTS(-4);
}

// Keep routine: a near line gets delta +144 and its data word 1 stays as it is. The far test comes
// before the first write, so 007DA8 receives the line with pointers and counters untouched.
void func_007D64() {
  GLUE_ENTER();
  /* 007D64 */ glue_nz<16>(D3);                                                               glue_charge(4);
  /* 007D66 */ GLUE_BCC(CC_NE, 007DA8);
  /* 007D68 */ m68k_write16(A4, glue_nz<16>(0x0090)); A4 += 2;                                glue_charge(12);
  /* 007D6C */ m68k_write16(A1, glue_nz<16>(D4));                                             glue_charge(8);
  // A1 still stands at data word 0 here, so it needs the full 8 bytes to reach the next entry. The
  // compare has to stay last because the branch after the run reads its flags. The two arguments
  // match the body, six steps with charges adding up to 32, and must follow any edit to it.
  road_register_run(6, 32, [](auto charge) {
    /* 007D6E */ glue_set<16>(D4, glue_sub<16>(D4, 1));                                       charge(4);
    /* 007D70 */ A1 += 8;                                                                     charge(8);
    /* 007D74 */ A2 += 6;                                                                     charge(8);
    /* 007D78 */ glue_set<16>(D7, glue_add<16>(D7, 1));                                       charge(4);
    /* 007D7A */ glue_set<16>(D2, glue_add<16>(D2, 1));                                       charge(4);
    /* 007D7C */ glue_cmp<16>(D2, D6);                                                        charge(4);
  });
  /* 007D7E */ GLUE_BCC(CC_NE, 007CB4);
  /* 007D82 */ GLUE_RTS(0);
}

// Raise routine: a near line gets delta -144 and 144 added to the data word 1 already in the
// table, so the result depends on what was stored there before. Far lines leave for 007DD2 before
// anything is written.
void func_007D84() {
  GLUE_ENTER();
  /* 007D84 */ glue_nz<16>(D3);                                                               glue_charge(4);
  /* 007D86 */ GLUE_BCC(CC_NE, 007DD2);
  /* 007D88 */ m68k_write16(A4, glue_nz<16>(0xFF70)); A4 += 2;                                glue_charge(12);
  /* 007D8C */ m68k_write16(A1, glue_nz<16>(D4)); A1 += 2;                                    glue_charge(8);
  /* 007D8E */ glue_set<16>(D4, glue_sub<16>(D4, 1));                                         glue_charge(4);
  /* 007D90 */ m68k_write16(A1, glue_add<16>(m68k_read16(A1), 0x0090)); A1 += 2;              glue_charge(16);
  // The two word writes have already moved A1 by 4, so 4 more completes the 8-byte entry.
  road_register_run(5, 28, [](auto charge) {
    /* 007D94 */ A1 += 4;                                                                     charge(8);
    /* 007D98 */ A2 += 6;                                                                     charge(8);
    /* 007D9C */ glue_set<16>(D7, glue_add<16>(D7, 1));                                       charge(4);
    /* 007D9E */ glue_set<16>(D2, glue_add<16>(D2, 1));                                       charge(4);
    /* 007DA0 */ glue_cmp<16>(D2, D6);                                                        charge(4);
  });
  /* 007DA2 */ GLUE_BCC(CC_NE, 007CB4);
  /* 007DA6 */ GLUE_RTS(0);
}

// Rebuild for a far line that would otherwise be kept: delta +72, half the near value, and a new
// data word 1 made from the old one and the line value in D7. It does not test D3 itself.
void func_007DA8() {
  GLUE_ENTER();
  /* 007DA8 */ m68k_write16(A4, glue_nz<16>(0x0048)); A4 += 2;                                glue_charge(12);
  /* 007DAC */ m68k_write16(A1, glue_nz<16>(D4)); A1 += 2;                                    glue_charge(8);
  /* 007DAE */ glue_set<16>(D4, glue_sub<16>(D4, 1));                                         glue_charge(4);
  /* 007DB0 */ guest_move_d<16>(D0, m68k_read16(A1));                                         glue_charge(8);
  /* 007DB2 */ glue_set<16>(D0, glue_add<16>(D0, D7));                                        glue_charge(4);
  /* 007DB4 */ glue_set<16>(D0, glue_lsr<16>(D0, 1));                                         glue_charge(8);
  // Together with the halving above, this gives (old word - D7) / 2 + 288. An old word of $0100
  // with D7 = $0040 becomes $00A0 after the halving, then $0060, then $0180. The sum is halved as
  // an unsigned word, so a carry out of bit 15 is lost.
  road_register_run(2, 12, [](auto charge) {
    /* 007DB6 */ glue_set<16>(D0, glue_sub<16>(D0, D7));                                      charge(4);
    /* 007DB8 */ glue_set<16>(D0, glue_add<16>(D0, 0x0120));                                  charge(8);
  });
  /* 007DBC */ m68k_write16(A1, glue_nz<16>(D0)); A1 += 2;                                    glue_charge(8);
  // D7 must rise in step with D2, since the rebuild formula uses it as this line's own value,
  // while D4 has already been lowered for the next line.
  road_register_run(5, 28, [](auto charge) {
    /* 007DBE */ A1 += 4;                                                                     charge(8);
    /* 007DC2 */ A2 += 6;                                                                     charge(8);
    /* 007DC6 */ glue_set<16>(D7, glue_add<16>(D7, 1));                                       charge(4);
    /* 007DC8 */ glue_set<16>(D2, glue_add<16>(D2, 1));                                       charge(4);
    /* 007DCA */ glue_cmp<16>(D2, D6);                                                        charge(4);
  });
  /* 007DCC */ GLUE_BCC(CC_NE, 007CB4);
  /* 007DD0 */ GLUE_RTS(0);
}

// Rebuild for a far line that would otherwise be raised: delta -72, with the same halving as
// 007DA8 but a larger constant.
void func_007DD2() {
  GLUE_ENTER();
  /* 007DD2 */ m68k_write16(A4, glue_nz<16>(0xFFB8)); A4 += 2;                                glue_charge(12);
  /* 007DD6 */ m68k_write16(A1, glue_nz<16>(D4)); A1 += 2;                                    glue_charge(8);
  /* 007DD8 */ glue_set<16>(D4, glue_sub<16>(D4, 1));                                         glue_charge(4);
  /* 007DDA */ guest_move_d<16>(D0, m68k_read16(A1));                                         glue_charge(8);
  /* 007DDC */ glue_set<16>(D0, glue_add<16>(D0, D7));                                        glue_charge(4);
  /* 007DDE */ glue_set<16>(D0, glue_lsr<16>(D0, 1));                                         glue_charge(8);
  // The constant 360 is 288 + 72, so the raise is halved along with the delta. The old word $0100
  // with D7 = $0040 ends as $01C8 here, against $0180 in 007DA8.
  road_register_run(2, 12, [](auto charge) {
    /* 007DE0 */ glue_set<16>(D0, glue_sub<16>(D0, D7));                                      charge(4);
    /* 007DE2 */ glue_set<16>(D0, glue_add<16>(D0, 0x0168));                                  charge(8);
  });
  /* 007DE6 */ m68k_write16(A1, glue_nz<16>(D0)); A1 += 2;                                    glue_charge(8);
  // Every pointer and counter has to leave here exactly one line further, as in the other three
  // line routines, because the core may pick a different routine for the next line.
  road_register_run(5, 28, [](auto charge) {
    /* 007DE8 */ A1 += 4;                                                                     charge(8);
    /* 007DEC */ A2 += 6;                                                                     charge(8);
    /* 007DF0 */ glue_set<16>(D7, glue_add<16>(D7, 1));                                       charge(4);
    /* 007DF2 */ glue_set<16>(D2, glue_add<16>(D2, 1));                                       charge(4);
    /* 007DF4 */ glue_cmp<16>(D2, D6);                                                        charge(4);
  });
  /* 007DF6 */ GLUE_BCC(CC_NE, 007CB4);
  /* 007DFA */ GLUE_RTS(0);
}
