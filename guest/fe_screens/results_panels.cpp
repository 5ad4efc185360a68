// The results scene's own routines: a picture panel placed in its plane A
// image, one player's result block in sprite text (adding the place's award
// to the player's award word), and the exit that leaves either into the
// standings scene (outcome word 0) or back to the post-race flow.
#include "guest/boot/display.h"
#include "guest/fe_helpers/fe_helpers.h"
#include "guest/fe_scenes/results.h"
#include "guest/race_gfx/race_gfx.h"
#include "guest/routines.h"
#include "guest/fe_helpers/scene_steps.h"

void func_020D36() {
  GLUE_ENTER();
  namespace rom = results_rom;
  // The place; the points word of its row decides one line or two. No range
  // check: a place of 0 reads the word before each table.
  /* 020D36 */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A1 + gram::pr_race_position)));  glue_charge(12);
  /* 020D3A */ A7 -= 2; m68k_write16(A7, glue_nz<16>(D0));                  glue_charge(8);
  /* 020D3C */ glue_set<16>(D0, glue_sub<16>(D0, 1));                       glue_charge(4);
  /* 020D3E */ glue_set<16>(D0, glue_add<16>(D0, D0));                      glue_charge(4);
  /* 020D40 */ A7 -= 4; m68k_write32(A7, glue_nz<32>(A0));                  glue_charge(12);
  /* 020D42 */ A0 = rom::points_table;                                      glue_charge(12);
  /* 020D48 */ A0 += glue_sext16(D0);                                       glue_charge(8);
  /* 020D4A */ glue_set<16>(D3, glue_nz<16>(m68k_read16(A0)));              glue_charge(8);
  /* 020D4C */ A0 = m68k_read32(A7); A7 += 4;                               glue_charge(12);
  /* 020D4E */ A7 -= 2; m68k_write16(A7, glue_nz<16>(D3));                  glue_charge(8);
  /* 020D50 */ GLUE_BCC_LOCAL(CC_NE, name);
  /* 020D52 */ glue_set<16>(D6, glue_add<16>(D6, 1));                       glue_charge(4);
name:
  // Line 1: the name (12 characters) and the place label (4).
  /* 020D54 */ glue_set<16>(D2, glue_nz<16>(D5));                           glue_charge(4);
  /* 020D56 */ glue_set<16>(D2, glue_add<16>(D2, 2));                       glue_charge(4);
  /* 020D58 */ glue_set<16>(D1, glue_nz<16>(D6));                           glue_charge(4);
  /* 020D5A */ glue_set<16>(D1, glue_add<16>(D1, 1));                       glue_charge(4);
  /* 020D5C */ glue_set<16>(D7, glue_nz<16>(12));                           glue_charge(8);
  /* 020D60 */ GLUE_JSR_L(020D60, 00189A);
  /* 020D66 */ glue_set<16>(D3, glue_nz<16>(m68k_read16(A7 + 2)));          glue_charge(12);
  /* 020D6A */ glue_set<16>(D7, glue_nz<16>(4));                            glue_charge(8);
  /* 020D6E */ glue_set<16>(D3, glue_sub<16>(D3, 1));                       glue_charge(4);
  /* 020D70 */ { const uint32_t mc = mulu_cycles(D7); D3 = glue_mulu(D3, D7); glue_charge(mc); }
  /* 020D72 */ A0 = rom::place_labels;                                      glue_charge(12);
  /* 020D78 */ A0 += glue_sext16(D3);                                       glue_charge(8);
  /* 020D7A */ glue_set<16>(D2, glue_nz<16>(D5));                           glue_charge(4);
  /* 020D7C */ glue_set<16>(D2, glue_add<16>(D2, 16));                      glue_charge(8);
  /* 020D80 */ GLUE_JSR_L(020D80, 00189A);
  /* 020D86 */ glue_set<16>(D3, glue_nz<16>(m68k_read16(A7))); A7 += 2;     glue_charge(8);
  /* 020D88 */ GLUE_BCC_LOCAL(CC_EQ, done);
  // Line 2: the row text (2 characters) and the text after it.
  /* 020D8C */ glue_set<16>(D3, glue_nz<16>(m68k_read16(A7)));              glue_charge(8);
  /* 020D8E */ glue_set<16>(D7, glue_nz<16>(2));                            glue_charge(8);
  /* 020D92 */ glue_set<16>(D3, glue_sub<16>(D3, 1));                       glue_charge(4);
  /* 020D94 */ { const uint32_t mc = mulu_cycles(D7); D3 = glue_mulu(D3, D7); glue_charge(mc); }
  /* 020D96 */ A0 = rom::row_texts;                                         glue_charge(12);
  /* 020D9C */ A0 += glue_sext16(D3);                                       glue_charge(8);
  /* 020D9E */ glue_set<16>(D1, glue_nz<16>(D6));                           glue_charge(4);
  /* 020DA0 */ glue_set<16>(D1, glue_add<16>(D1, 4));                       glue_charge(4);
  /* 020DA2 */ glue_set<16>(D2, glue_nz<16>(D5));                           glue_charge(4);
  /* 020DA4 */ glue_set<16>(D2, glue_add<16>(D2, 2));                       glue_charge(4);
  /* 020DA6 */ GLUE_JSR_L(020DA6, 00189A);
  /* 020DAC */ A0 = rom::points_text;                                       glue_charge(12);
  /* 020DB2 */ glue_cmp<16>(m68k_read16(A7), 6);                            glue_charge(12);
  /* 020DB6 */ GLUE_BCC_LOCAL(CC_NE, points_text);
  /* 020DB8 */ A0 = rom::points_text_sixth;                                 glue_charge(12);
points_text:
  /* 020DBE */ GLUE_JSR_L(020DBE, 001864);
  // The award: its word added to the player's (16 bits, wrapping), its text.
  /* 020DC4 */ glue_set<16>(D3, glue_nz<16>(m68k_read16(A7)));              glue_charge(8);
  /* 020DC6 */ glue_set<16>(D3, glue_sub<16>(D3, 1));                       glue_charge(4);
  /* 020DC8 */ glue_set<16>(D0, glue_nz<16>(D3));                           glue_charge(4);
  /* 020DCA */ glue_set<16>(D0, glue_add<16>(D0, D0));                      glue_charge(4);
  /* 020DCC */ A0 = rom::award_values;                                      glue_charge(12);
  /* 020DD2 */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A0 + glue_sext16(D0))));  glue_charge(14);
  /* 020DD6 */ {
    const uint32_t a = A1 + gram::pr_money;
    m68k_write16(a, glue_add<16>(m68k_read16(a), D0));                       glue_charge(16);
  }
  /* 020DDA */ glue_set<16>(D7, glue_nz<16>(6));                            glue_charge(8);
  /* 020DDE */ { const uint32_t mc = mulu_cycles(D7); D3 = glue_mulu(D3, D7); glue_charge(mc); }
  /* 020DE0 */ A0 = rom::award_texts;                                       glue_charge(12);
  /* 020DE6 */ A0 += glue_sext16(D3);                                       glue_charge(8);
  /* 020DE8 */ glue_set<16>(D2, glue_nz<16>(D5));                           glue_charge(4);
  /* 020DEA */ glue_set<16>(D2, glue_add<16>(D2, 14));                      glue_charge(8);
  /* 020DEE */ GLUE_JSR_L(020DEE, 00189A);
done:
  /* 020DF4 */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A7))); A7 += 2;     glue_charge(8);
  /* 020DF6 */ GLUE_RTS(0);
}

void func_020DF8() {
  GLUE_ENTER();
  using A = ResultsSceneArea;
  /* 020DF8 */ A7 = glue_movem_predec(0x0300, A7, 0);                       glue_charge(16);  // d6-d7
  /* 020DFC */ A1 = A4 + A::unpack;                                         glue_charge(8);
  /* 020E00 */ GLUE_JSR_L(020E00, 004512);
  /* 020E06 */ A0 = A4 + A::unpack;                                         glue_charge(8);
  /* 020E0A */ GLUE_BSR_W(020E0A, 02086C);
  /* 020E0E */ A0 = A4 + A::unpack;                                         glue_charge(8);
  /* 020E12 */ glue_set<16>(D1, glue_nz<16>(m68k_read16(A0)));              glue_charge(8);
  /* 020E14 */ glue_set<16>(D2, glue_nz<16>(m68k_read16(A0 + 2)));          glue_charge(12);
  /* 020E18 */ A0 += m68k_read32(A0 + 4);                                   glue_charge(18);
  /* 020E1C */ glue_set<16>(D3, glue_nz<16>(m68k_read16(gram::plane_row_bytes)));  glue_charge(16);
  /* 020E22 */ glue_set<16>(D4, glue_nz<16>(m68k_read16(gram::plane_rows)));  glue_charge(16);
  /* 020E28 */ A7 = glue_movem_load(0x00C0, A7, 0);                         glue_charge(20);  // d6-d7
  /* 020E2C */ glue_set<16>(D5, glue_nz<16>(D5 | 0x2000));                  glue_charge(8);
  /* 020E30 */ A1 = A4 + A::plane_image;                                    glue_charge(8);
  /* 020E34 */ GLUE_JMP_L(00148E);
}

// Entered by a jump with the outcome word pushed over the return address.
void func_020E3A() {
  GLUE_ENTER();
  /* 020E3A */ GLUE_JSR_L(020E3A, 0014FC);
  /* 020E40 */ fe_frame_wait();
  /* 020E52 */ g_cpu.SR = 0x2700;                                           glue_charge(16);
  /* 020E56 */ fe_display(false);
  /* 020E66 */ fe_handler_pair(0x01E722, 0x01E762);
  /* 020E8A */ GLUE_BSR_W(020E8A, 01F508);
  /* 020E8E */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A7))); A7 += 2;     glue_charge(8);
  /* 020E90 */ GLUE_BCC_D(CC_EQ, 2, 020E94);
  /* 020E92 */ GLUE_RTS(2);
}
