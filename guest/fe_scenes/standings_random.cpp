// The standings' random steps: one step of the 32-bit generator rng_state
// and a number from 1 to 20 drawn from it.
#include "guest/fe_scenes/fe_scenes.h"
#include "guest/guest_ops.h"

// A = the state's bits 8-22 over bit 15 (high word) and bits 8-14 over bit
// 30 with the upper word's shifted low byte (low word); B = the upper word
// shifted left by two over the low word. The sum is stored with bit 31
// cleared, plus one when bit 31 was clear. The extend flag carries bits 30
// and 15 into the two ROXLs, kept on the stack across the shift between
// them. D0.w = the new low word (its upper word the old low word); D1-D4
// come back sign-extended from their saved words.
void func_004484() {
  GLUE_ENTER();
  /* 004484 */ A7 = glue_movem_predec(0x7800, A7, 0);                                     glue_charge(24);
  /* 004488 */ A7 = glue_movem_predec(0x00C0, A7, 1);                                     glue_charge(24);
  /* 00448C */ A0 = A3V(rng_state);                                                       glue_charge(8);
  /* 004490 */ guest_move_d<8>(D1, m68k_read8(A0 + 1));                                   glue_charge(12);
  /* 004494 */ glue_set<16>(D1, glue_lsl<16>(D1, 8));                                     glue_charge(22);
  /* 004496 */ guest_move_d<8>(D1, m68k_read8(A0 + 2));                                   glue_charge(12);
  /* 00449A */ D0 = glue_nz<32>(m68k_read32(A0));                                         glue_charge(12);
  /* 00449C */ guest_move_d<16>(D4, D0);                                                  glue_charge(4);
  /* 00449E */ glue_swap(D0);                                                             glue_charge(4);
  /* 0044A0 */ guest_move_d<16>(D3, D0);                                                  glue_charge(4);
  /* 0044A2 */ glue_set<16>(D3, glue_lsl<16>(D3, 2));                                     glue_charge(10);
  /* 0044A4 */ guest_move_d<8>(D2, D1);                                                   glue_charge(4);
  /* 0044A6 */ glue_set<8>(D2, glue_roxl<8>(D2, 1));                                      glue_charge(8);
  /* 0044A8 */ A7 -= 2; m68k_write16(A7, g_cpu.SR);                                       glue_charge(14);
  /* 0044AA */ glue_set<16>(D2, glue_lsl<16>(D2, 8));                                     glue_charge(22);
  /* 0044AC */ guest_move_d<8>(D2, D3);                                                   glue_charge(4);
  /* 0044AE */ g_cpu.SR = m68k_read16(A7); A7 += 2;                                       glue_charge(16);
  /* 0044B0 */ glue_set<16>(D1, glue_roxl<16>(D1, 1));                                    glue_charge(8);
  /* 0044B2 */ glue_set<16>(D2, glue_add<16>(D2, D4));                                    glue_charge(4);
  /* 0044B4 */ glue_set<16>(D1, glue_addx<16>(D1, D3));                                   glue_charge(4);
  /* 0044B6 */ m68k_write16(A0 + 2, glue_nz<16>(D2));                                     glue_charge(12);
  /* 0044BA */ D1 = glue_bclr(D1, 15);                                                    glue_charge(14);
  /* 0044BE */ A7 -= 2; m68k_write16(A7, g_cpu.SR);                                       glue_charge(14);
  /* 0044C0 */ m68k_write16(A0, glue_nz<16>(D1));                                         glue_charge(8);
  /* 0044C2 */ g_cpu.SR = m68k_read16(A7); A7 += 2;                                       glue_charge(16);
  /* 0044C4 */ GLUE_BCC_LOCAL(CC_NE, l_done);
  // The increment carries into the byte before while a byte wraps to 0.
  /* 0044C6 */ m68k_write8(A0 + 3, glue_add<8>(m68k_read8(A0 + 3), 1));                   glue_charge(16);
  /* 0044CA */ GLUE_BCC_LOCAL(CC_CC, l_done);
  /* 0044CC */ m68k_write8(A0 + 2, glue_add<8>(m68k_read8(A0 + 2), 1));                   glue_charge(16);
  /* 0044D0 */ GLUE_BCC_LOCAL(CC_CC, l_done);
  /* 0044D2 */ m68k_write8(A0 + 1, glue_add<8>(m68k_read8(A0 + 1), 1));                   glue_charge(16);
  /* 0044D6 */ GLUE_BCC_LOCAL(CC_CC, l_done);
  /* 0044D8 */ m68k_write8(A0, glue_add<8>(m68k_read8(A0), 1));                           glue_charge(12);
l_done:
  /* 0044DA */ guest_move_d<16>(D0, m68k_read16(A0 + 2));                                 glue_charge(12);
  /* 0044DE */ A7 = glue_movem_load(0x0300, A7, 1);                                       glue_charge(28);
  /* 0044E2 */ A7 = glue_movem_load(0x001E, A7, 0);                                       glue_charge(28);
  /* 0044E6 */ GLUE_RTS(0);
}

// D1.w := the mask of 20's bits ($1F, D2.w = 4 left), then draws until the
// masked value is below 20; D0.w = it + 1, D7.w = 20.
void func_004368() {
  GLUE_ENTER();
  /* 004368 */ guest_move_d<16>(D7, 20);                                                  glue_charge(8);
  /* 00436C */ guest_move_d<16>(D0, 20);                                                  glue_charge(8);
  /* 004370 */ guest_move_d<16>(D1, 0xFF);                                                glue_charge(8);
  /* 004374 */ guest_move_d<16>(D2, 7);                                                   glue_charge(8);
l_mask:
  /* 004378 */ glue_set<8>(D0, glue_asl<8>(D0, 1));                                       glue_charge(8);
  /* 00437A */ GLUE_BCC_LOCAL(CC_CS, l_draw);
  /* 00437C */ glue_set<16>(D1, glue_lsr<16>(D1, 1));                                     glue_charge(8);
  /* 00437E */ glue_set<16>(D2, glue_sub<16>(D2, 1));                                     glue_charge(4);
  /* 004380 */ GLUE_BCC_LOCAL(CC_NE, l_mask);
l_draw:
  /* 004382 */ GLUE_BSR_W(004382, 004484);
  /* 004386 */ glue_set<16>(D0, glue_nz<16>(D0 & D1));                                    glue_charge(4);
  /* 004388 */ glue_cmp<16>(D0, D7);                                                      glue_charge(4);
  /* 00438A */ GLUE_BCC_LOCAL(CC_CC, l_draw);
  /* 00438C */ glue_set<16>(D0, glue_add<16>(D0, 1));                                     glue_charge(4);
  /* 00438E */ GLUE_RTS(0);
}
