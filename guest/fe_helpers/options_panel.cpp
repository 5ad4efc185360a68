// The options screen's editing handler and one player's half of its display.
//
// Editing ($0201D2): the row cursor (+6) moves over rows 0-8 while the level
// cursor (+8) is 0; Right enters the row at level 0, and the level cursor
// then moves over the row's levels, two a line (Down refused past the row's
// limit byte at $0201C8, Right from the left column not checked). B buys the
// highlighted level: rows 0-7 pay from the money word (+28) with the prices
// at $020338 (8 bytes a row), refunding the level held above the start level
// (+30 + 2r); row 8 is free. A change advances the phase (+0) and arms the
// release counter (+4); Start ends editing (phase 3, or 2 with two players).
//
// One player's half ($0204E0): objects 0 and g + 2 (g the row's group byte at
// $0204D6), the row's object with its plane cells, the row's level as one
// sprite centred below object 0's first piece, the money as digits followed
// by three zeros in eight cells of the plane image at A4 + 1400 (queued for
// plane A), and the level cursor (object 13 on the row list, else the
// highlighted level's piece of object g + 14).
#include "guest/boot/display.h"
#include "guest/boot/sys.h"
#include "guest/fe_helpers/fe_helpers.h"
#include "guest/fe_helpers/menus.h"
#include "guest/guest_ops.h"

namespace {

constexpr uint32_t kLimits = 0x0201C8;  // the highest level of each row
constexpr uint32_t kPrices = 0x020338;  // four price words per row, rows 0-7
constexpr uint32_t kGroups = 0x0204D6;  // the display group of each row

}  // namespace

void func_0201D2() {
  GLUE_ENTER();
  /* 0201D2 */ glue_set<16>(D0, glue_nz<16>(D0 & 0x00FF));                   glue_charge(8);
  /* 0201D6 */ GLUE_BCC_LOCAL(CC_EQ, none);
  /* 0201DA */ m68k_write16(A4 + 2, glue_nz<16>(D0));                        glue_charge(12);
  /* 0201DE */ glue_set<16>(D3, glue_nz<16>(m68k_read16(A4 + 6)));           glue_charge(12);
  // $0201E2-$0201E9: D4 := the row's limit byte, D3 := 2 x row.
  if (glue_span_ready(22)) {
    D4 = m68k_read8(kLimits + glue_sext16(D3));
    glue_set<16>(D3, glue_add<16>(D3, D3));
    glue_span_charge(3, 22);
  } else {
    /* 0201E2 */ D4 = glue_nz<32>(0);                                        glue_charge(4);
    /* 0201E4 */ glue_set<8>(D4, glue_nz<8>(m68k_read8(kLimits + glue_sext16(D3)))); glue_charge(14);
    /* 0201E8 */ glue_set<16>(D3, glue_add<16>(D3, D3));                     glue_charge(4);
  }
  /* 0201EA */ glue_set<16>(D6, glue_nz<16>(m68k_read16(A4 + 8)));           glue_charge(12);
  /* 0201EE */ GLUE_BCC_LOCAL(CC_NE, levels);
  // The row list.
  /* 0201F0 */ glue_btst(D0, 0);                                             glue_charge(10);
  /* 0201F4 */ GLUE_BCC_LOCAL(CC_EQ, row_down);
  /* 0201F6 */ glue_nz<16>(D3);                                              glue_charge(4);
  /* 0201F8 */ GLUE_BCC_LOCAL(CC_EQ, none);
  /* 0201FC */ glue_set<16>(D3, glue_sub<16>(D3, 2));                        glue_charge(4);
  /* 0201FE */ GLUE_BRA_LOCAL(store);
row_down:
  /* 020202 */ glue_btst(D0, 1);                                             glue_charge(10);
  /* 020206 */ GLUE_BCC_LOCAL(CC_EQ, row_left);
  /* 020208 */ glue_cmp<16>(D3, 16);                                         glue_charge(8);
  /* 02020C */ GLUE_BCC_LOCAL(CC_EQ, none);
  /* 020210 */ glue_set<16>(D3, glue_add<16>(D3, 2));                        glue_charge(4);
  /* 020212 */ GLUE_BRA_LOCAL(store);
row_left:
  /* 020216 */ glue_btst(D0, 2);                                             glue_charge(10);
  /* 02021A */ GLUE_BCC_LOCAL(CC_NE, none);
  /* 02021E */ glue_btst(D0, 3);                                             glue_charge(10);
  /* 020222 */ GLUE_BCC_LOCAL(CC_EQ, buttons);
  /* 020224 */ D6 = glue_nz<32>(1);                                          glue_charge(4);
  /* 020226 */ GLUE_BRA_LOCAL(store);
  // The level lines.
levels:
  /* 02022A */ glue_btst(D0, 0);                                             glue_charge(10);
  /* 02022E */ GLUE_BCC_LOCAL(CC_EQ, level_down);
  /* 020230 */ glue_cmp<16>(D6, 3);                                          glue_charge(8);
  /* 020234 */ GLUE_BCC_LOCAL(CC_LT, none);
  /* 020238 */ glue_set<16>(D6, glue_sub<16>(D6, 2));                        glue_charge(4);
  /* 02023A */ GLUE_BRA_LOCAL(store);
level_down:
  /* 02023E */ glue_btst(D0, 1);                                             glue_charge(10);
  /* 020242 */ GLUE_BCC_LOCAL(CC_EQ, level_left);
  /* 020244 */ glue_set<16>(D7, glue_nz<16>(D6));                            glue_charge(4);
  /* 020246 */ glue_set<16>(D7, glue_add<16>(D7, 1));                        glue_charge(4);
  /* 020248 */ glue_cmp<16>(D7, D4);                                         glue_charge(4);
  /* 02024A */ GLUE_BCC_LOCAL(CC_GT, none);
  /* 02024E */ glue_set<16>(D6, glue_add<16>(D6, 2));                        glue_charge(4);
  /* 020250 */ GLUE_BRA_LOCAL(store);
level_left:
  /* 020254 */ glue_btst(D0, 2);                                             glue_charge(10);
  /* 020258 */ GLUE_BCC_LOCAL(CC_EQ, level_right);
  /* 02025A */ glue_btst(D6, 0);                                             glue_charge(10);
  /* 02025E */ GLUE_BCC_LOCAL(CC_EQ, right_column);
  /* 020260 */ D6 = glue_nz<32>(0);                                          glue_charge(4);
  /* 020262 */ GLUE_BRA_LOCAL(store);
right_column:
  /* 020266 */ glue_set<16>(D6, glue_sub<16>(D6, 1));                        glue_charge(4);
  /* 020268 */ GLUE_BRA_LOCAL(store);
level_right:
  /* 02026C */ glue_btst(D0, 3);                                             glue_charge(10);
  /* 020270 */ GLUE_BCC_LOCAL(CC_EQ, buttons);
  /* 020272 */ glue_btst(D6, 0);                                             glue_charge(10);
  /* 020276 */ GLUE_BCC_LOCAL(CC_EQ, none);
  /* 02027A */ glue_set<16>(D6, glue_add<16>(D6, 1));                        glue_charge(4);
  /* 02027C */ GLUE_BRA_LOCAL(store);
  // Start, then B.
buttons:
  /* 020280 */ glue_btst(D0, 7);                                             glue_charge(10);
  /* 020284 */ GLUE_BCC_LOCAL(CC_EQ, b_button);
  /* 020286 */ glue_nz<16>(m68k_read16(A3V(two_player_flag)));              glue_charge(12);
  /* 02028A */ GLUE_BCC_LOCAL(CC_NE, two_players);
  /* 02028C */ m68k_write16(A4, glue_nz<16>(3));                             glue_charge(12);
  /* 020290 */ GLUE_BRA_LOCAL(none);
two_players:
  /* 020294 */ m68k_write16(A4, glue_nz<16>(2));                             glue_charge(12);
  /* 020298 */ GLUE_BRA_LOCAL(none);
b_button:
  /* 02029C */ glue_btst(D0, 4);                                             glue_charge(10);
  /* 0202A0 */ GLUE_BCC_LOCAL(CC_EQ, none);
  /* 0202A4 */ glue_nz<16>(D6);                                              glue_charge(4);
  /* 0202A6 */ GLUE_BCC_LOCAL(CC_EQ, none);
  // Buying level L = D4 of row D3 / 2; D1 its current level.
  /* 0202AA */ glue_set<16>(D4, glue_nz<16>(D6));                            glue_charge(4);
  /* 0202AC */ glue_set<16>(D4, glue_sub<16>(D4, 1));                        glue_charge(4);
  /* 0202AE */ glue_set<16>(D1, glue_nz<16>(m68k_read16(A4 + 10 + glue_sext16(D3)))); glue_charge(14);
  /* 0202B2 */ glue_cmp<16>(D4, D1);                                         glue_charge(4);
  /* 0202B4 */ GLUE_BCC_LOCAL(CC_EQ, none);
  /* 0202B8 */ glue_cmp<16>(D3, 16);                                         glue_charge(8);
  /* 0202BC */ GLUE_BCC_LOCAL(CC_EQ, take);
  /* 0202BE */ glue_set<16>(D2, glue_nz<16>(m68k_read16(A4 + 30 + glue_sext16(D3)))); glue_charge(14);
  /* 0202C2 */ glue_cmp<16>(D4, D2);                                         glue_charge(4);
  /* 0202C4 */ GLUE_BCC_LOCAL(CC_LT, none);
  /* 0202C8 */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A4 + 28)));          glue_charge(12);
  /* 0202CC */ glue_cmp<16>(D1, D2);                                         glue_charge(4);
  /* 0202CE */ GLUE_BCC_LOCAL(CC_EQ, no_refund);
  // $0202D0-$0202D7: D2 := the price index of the current level, 8r + 2cur.
  if (glue_span_ready(22)) {
    glue_set<16>(D2, D3 << 2);
    glue_set<16>(D1, D1 << 1);
    glue_set<16>(D2, glue_add<16>(D2, D1));
    glue_span_charge(4, 22);
  } else {
    /* 0202D0 */ glue_set<16>(D2, glue_nz<16>(D3));                          glue_charge(4);
    /* 0202D2 */ glue_set<16>(D2, glue_lsl<16>(D2, 2));                      glue_charge(10);
    /* 0202D4 */ glue_set<16>(D1, glue_add<16>(D1, D1));                     glue_charge(4);
    /* 0202D6 */ glue_set<16>(D2, glue_add<16>(D2, D1));                     glue_charge(4);
  }
  /* 0202D8 */ glue_set<16>(D0, glue_add<16>(D0, m68k_read16(kPrices + glue_sext16(D2)))); glue_charge(14);
no_refund:
  /* 0202DC */ glue_cmp<16>(D4, m68k_read16(A4 + 30 + glue_sext16(D3)));     glue_charge(14);
  /* 0202E0 */ GLUE_BCC_LOCAL(CC_EQ, pay);
  // $0202E2-$0202EB: D2 := the price index of the new level, 8r + 2L.
  if (glue_span_ready(26)) {
    glue_set<16>(D2, D3 << 2);
    glue_set<16>(D1, D4 << 1);
    glue_set<16>(D2, glue_add<16>(D2, D1));
    glue_span_charge(5, 26);
  } else {
    /* 0202E2 */ glue_set<16>(D2, glue_nz<16>(D3));                          glue_charge(4);
    /* 0202E4 */ glue_set<16>(D2, glue_lsl<16>(D2, 2));                      glue_charge(10);
    /* 0202E6 */ glue_set<16>(D1, glue_nz<16>(D4));                          glue_charge(4);
    /* 0202E8 */ glue_set<16>(D1, glue_add<16>(D1, D1));                     glue_charge(4);
    /* 0202EA */ glue_set<16>(D2, glue_add<16>(D2, D1));                     glue_charge(4);
  }
  /* 0202EC */ glue_set<16>(D1, glue_nz<16>(m68k_read16(kPrices + glue_sext16(D2)))); glue_charge(14);
  /* 0202F0 */ glue_cmp<16>(D0, D1);                                         glue_charge(4);
  /* 0202F2 */ GLUE_BCC_LOCAL(CC_LT, none);
  /* 0202F6 */ glue_set<16>(D0, glue_sub<16>(D0, D1));                       glue_charge(4);
pay:
  /* 0202F8 */ m68k_write16(A4 + 28, glue_nz<16>(D0));                       glue_charge(12);
take:
  /* 0202FC */ m68k_write16(A4 + 10 + glue_sext16(D3), glue_nz<16>(D4));     glue_charge(14);
  /* 020300 */ D6 = glue_nz<32>(0);                                          glue_charge(4);
store:
  /* 020302 */ m68k_write16(A4, glue_add<16>(m68k_read16(A4), 1));           glue_charge(12);
  /* 020304 */ m68k_write16(A4 + 4, glue_nz<16>(2));                         glue_charge(16);
  /* 02030A */ glue_set<16>(D3, glue_lsr<16>(D3, 1));                        glue_charge(8);
  /* 02030C */ m68k_write16(A4 + 6, glue_nz<16>(D3));                        glue_charge(12);
  /* 020310 */ m68k_write16(A4 + 8, glue_nz<16>(D6));                        glue_charge(12);
none:
  /* 020314 */ glue_set<16>(D0, glue_clr());                                 glue_charge(4);
  /* 020316 */ GLUE_RTS(0);
}

void func_0204E0() {
  GLUE_ENTER();
  /* 0204E0 */ A7 -= 4; m68k_write32(A7, glue_nz<32>(A3));                   glue_charge(12);
  /* 0204E2 */ A7 = glue_movem_predec(0x0700, A7, 0);                        glue_charge(20);  // d5-d7 (words)
  /* 0204E6 */ A7 -= 2; m68k_write16(A7, glue_nz<16>(D5));                   glue_charge(8);
  /* 0204E8 */ A7 -= 4; m68k_write32(A7, glue_nz<32>(A1));                   glue_charge(12);
  /* 0204EA */ glue_set<16>(D0, glue_nz<16>(0));                             glue_charge(8);
  /* 0204EE */ GLUE_BSR_W(0204EE, 0206AE);
  // The row's group g (kept on the stack), object g + 2.
  /* 0204F2 */ D0 = glue_nz<32>(0);                                          glue_charge(4);
  /* 0204F4 */ glue_set<16>(D1, glue_nz<16>(m68k_read16(A1 + 6)));           glue_charge(12);
  /* 0204F8 */ glue_set<8>(D0, glue_nz<8>(m68k_read8(kGroups + glue_sext16(D1)))); glue_charge(14);
  /* 0204FC */ A7 -= 2; m68k_write16(A7, glue_nz<16>(D0));                   glue_charge(8);
  /* 0204FE */ glue_set<16>(D0, glue_add<16>(D0, 2));                        glue_charge(4);
  /* 020500 */ GLUE_BSR_W(020500, 0206AE);
  // One palette line further from here on; the row's object with its cells.
  /* 020504 */ glue_set<16>(D5, glue_add<16>(D5, 0x2000));                   glue_charge(8);
  /* 020508 */ A1 = m68k_read32(A7 + 2);                                     glue_charge(16);
  /* 02050C */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A1 + 6)));           glue_charge(12);
  /* 020510 */ glue_set<16>(D0, glue_add<16>(D0, 4));                        glue_charge(4);
  /* 020512 */ GLUE_BSR_W(020512, 0206EE);
  // The level sprite: centred on object 0's first piece + (56, 44).
  /* 020516 */ glue_set<16>(D0, glue_nz<16>(0));                             glue_charge(8);
  /* 02051A */ GLUE_BSR_W(02051A, 0207D6);
  /* 02051E */ A3 = A1;                                                      glue_charge(4);
  /* 020520 */ A7 -= 4; m68k_write32(A7, glue_nz<32>(A0));                   glue_charge(12);
  /* 020522 */ A1 = m68k_read32(A7 + 6);                                     glue_charge(16);
  /* 020526 */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A1 + 6)));           glue_charge(12);
  /* 02052A */ glue_set<16>(D0, glue_add<16>(D0, 4));                        glue_charge(4);
  /* 02052C */ GLUE_BSR_W(02052C, 0207D6);
  /* 020530 */ A0 = m68k_read32(A7 + 6);                                     glue_charge(16);
  /* 020534 */ glue_set<16>(D1, glue_nz<16>(m68k_read16(A0 + 6)));           glue_charge(12);
  /* 020538 */ glue_set<16>(D1, glue_add<16>(D1, D1));                       glue_charge(4);
  /* 02053A */ glue_set<16>(D1, glue_nz<16>(m68k_read16(A0 + 10 + glue_sext16(D1)))); glue_charge(14);
  /* 02053E */ glue_set<16>(D1, glue_lsl<16>(D1, 3));                        glue_charge(12);
  /* 020540 */ A1 += glue_sext16(D1);                                        glue_charge(8);
  /* 020542 */ glue_set<16>(D1, glue_nz<16>(m68k_read16(A3)));               glue_charge(8);
  /* 020544 */ glue_set<16>(D1, glue_add<16>(D1, 16));                       glue_charge(8);
  /* 020548 */ glue_set<16>(D1, glue_add<16>(D1, D7));                       glue_charge(4);
  /* 02054A */ glue_set<16>(D1, glue_add<16>(D1, 28));                       glue_charge(8);
  /* 02054E */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A1 + 2)));           glue_charge(12);
  /* 020552 */ glue_set<16>(D0, glue_nz<16>(D0 & 0x0300));                   glue_charge(8);
  /* 020556 */ glue_set<16>(D0, glue_add<16>(D0, 0x0100));                   glue_charge(8);
  /* 02055A */ glue_set<16>(D0, glue_lsr<16>(D0, 6));                        glue_charge(18);
  /* 02055C */ glue_set<16>(D1, glue_sub<16>(D1, D0));                       glue_charge(4);
  /* 02055E */ glue_set<16>(D2, glue_nz<16>(m68k_read16(A1 + 2)));           glue_charge(12);
  /* 020562 */ glue_set<16>(D2, glue_nz<16>(D2 & 0xFF00));                   glue_charge(8);
  /* 020566 */ glue_set<16>(D3, glue_nz<16>(m68k_read16(A1 + 4)));           glue_charge(12);
  /* 02056A */ glue_set<16>(D3, glue_add<16>(D3, D5));                       glue_charge(4);
  /* 02056C */ glue_set<16>(D4, glue_nz<16>(m68k_read16(A3 + 6)));           glue_charge(12);
  /* 020570 */ glue_set<16>(D4, glue_add<16>(D4, 32));                       glue_charge(8);
  /* 020574 */ glue_set<16>(D4, glue_add<16>(D4, D6));                       glue_charge(4);
  /* 020576 */ glue_set<16>(D4, glue_add<16>(D4, 24));                       glue_charge(8);
  /* 02057A */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A1 + 2)));           glue_charge(12);
  /* 02057E */ glue_set<16>(D0, glue_nz<16>(D0 & 0x0C00));                   glue_charge(8);
  /* 020582 */ glue_set<16>(D0, glue_add<16>(D0, 0x0400));                   glue_charge(8);
  /* 020586 */ glue_set<16>(D0, glue_lsr<16>(D0, 8));                        glue_charge(22);
  /* 020588 */ glue_set<16>(D4, glue_sub<16>(D4, D0));                       glue_charge(4);
  /* 02058A */ GLUE_JSR_L(02058A, 001CE0);
  // The money field: the cell right of object 1's second piece.
  /* 020590 */ A0 = m68k_read32(A7);                                         glue_charge(12);
  /* 020592 */ glue_set<16>(D0, glue_nz<16>(1));                             glue_charge(8);
  /* 020596 */ GLUE_BSR_W(020596, 0207D6);
  /* 02059A */ A1 += 8;                                                      glue_charge(8);
  /* 02059C */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A1 + 2)));           glue_charge(12);
  /* 0205A0 */ glue_set<16>(D0, glue_nz<16>(D0 & 0x0C00));                   glue_charge(8);
  /* 0205A4 */ glue_set<16>(D0, glue_add<16>(D0, 0x0400));                   glue_charge(8);
  /* 0205A8 */ glue_set<16>(D0, glue_lsr<16>(D0, 7));                        glue_charge(20);
  /* 0205AA */ glue_set<16>(D0, glue_add<16>(D0, m68k_read16(A1 + 6)));      glue_charge(12);
  /* 0205AE */ glue_set<16>(D0, glue_add<16>(D0, D6));                       glue_charge(4);
  /* 0205B0 */ glue_set<16>(D0, glue_sub<16>(D0, 128));                      glue_charge(8);
  /* 0205B4 */ glue_set<16>(D0, glue_lsr<16>(D0, 2));                        glue_charge(10);
  /* 0205B6 */ glue_set<16>(D1, glue_nz<16>(m68k_read16(A1)));               glue_charge(8);
  /* 0205B8 */ glue_set<16>(D1, glue_add<16>(D1, D7));                       glue_charge(4);
  /* 0205BA */ glue_set<16>(D1, glue_sub<16>(D1, 128));                      glue_charge(8);
  /* 0205BE */ glue_set<16>(D1, glue_lsr<16>(D1, 3));                        glue_charge(12);
  /* 0205C0 */ { const uint32_t m = m68k_read16(gram::plane_row_bytes); const uint32_t mc = mulu_cycles(m) + 12; D1 = glue_mulu(D1, m); glue_charge(mc); }
  /* 0205C6 */ glue_set<16>(D1, glue_add<16>(D1, D0));                       glue_charge(4);
  /* 0205C8 */ A7 -= 2; m68k_write16(A7, glue_nz<16>(D1));                   glue_charge(8);
  /* 0205CA */ A1 = A4;                                                      glue_charge(4);
  /* 0205CC */ A1 += 1400;                                                   glue_charge(12);
  /* 0205D0 */ A1 += glue_sext16(D1);                                        glue_charge(8);
  /* 0205D2 */ D0 = glue_nz<32>(0);                                          glue_charge(4);
  /* 0205D4 */ m68k_write32(A1, glue_nz<32>(D0));                            glue_charge(12);
  /* 0205D6 */ m68k_write32(A1 + 4, glue_nz<32>(D0));                        glue_charge(16);
  /* 0205DA */ m68k_write32(A1 + 8, glue_nz<32>(D0));                        glue_charge(16);
  /* 0205DE */ m68k_write32(A1 + 12, glue_nz<32>(D0));                       glue_charge(16);
  // The digit cells: Z = (D5 AND $6000) OR $2001 shows 0.
  /* 0205E2 */ glue_set<16>(D2, glue_nz<16>(D5));                            glue_charge(4);
  /* 0205E4 */ glue_set<16>(D2, glue_nz<16>(D2 & 0x6000));                   glue_charge(8);
  /* 0205E8 */ glue_set<16>(D2, glue_nz<16>(D2 | 0x2001));                   glue_charge(8);
  /* 0205EC */ A0 = m68k_read32(A7 + 8);                                     glue_charge(16);
  /* 0205F0 */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A0 + 28)));          glue_charge(12);
  /* 0205F4 */ A0 = A1;                                                      glue_charge(4);
  /* 0205F6 */ GLUE_BCC_LOCAL(CC_NE, digits);
  /* 0205FA */ m68k_write16(A0, glue_nz<16>(D2));                            glue_charge(8);
  /* 0205FC */ GLUE_BRA_LOCAL(queue);
digits:
  /* 020600 */ m68k_write16(A0, glue_nz<16>(D2)); A0 += 2;                   glue_charge(8);
  /* 020602 */ m68k_write16(A0, glue_nz<16>(D2)); A0 += 2;                   glue_charge(8);
  /* 020604 */ m68k_write16(A0, glue_nz<16>(D2)); A0 += 2;                   glue_charge(8);
  /* 020606 */ glue_set<16>(D3, glue_nz<16>(3));                             glue_charge(8);
divide:
  /* 02060A */ D0 = glue_divu(0x02060A, D0, 10);                             glue_charge(144);
  /* 02060E */ glue_swap(D0);                                                glue_charge(4);
  /* 020610 */ glue_set<16>(D4, glue_nz<16>(D0));                            glue_charge(4);
  /* 020612 */ glue_swap(D0);                                                glue_charge(4);
  /* 020614 */ D0 = glue_nz<32>(D0 & 0x0000FFFF);                            glue_charge(16);
  /* 02061A */ GLUE_BCC_LOCAL(CC_EQ, last);
  /* 02061C */ glue_set<16>(D4, glue_add<16>(D4, D2));                       glue_charge(4);
  /* 02061E */ m68k_write16(A0, glue_nz<16>(D4)); A0 += 2;                   glue_charge(8);
  /* 020620 */ glue_set<16>(D3, glue_add<16>(D3, 1));                        glue_charge(4);
  /* 020622 */ GLUE_BRA_LOCAL(divide);
last:
  /* 020624 */ glue_nz<16>(D4);                                              glue_charge(4);
  /* 020626 */ GLUE_BCC_LOCAL(CC_EQ, reverse);
  /* 020628 */ glue_set<16>(D4, glue_add<16>(D4, D2));                       glue_charge(4);
  /* 02062A */ m68k_write16(A0, glue_nz<16>(D4)); A0 += 2;                   glue_charge(8);
  /* 02062C */ glue_set<16>(D3, glue_add<16>(D3, 1));                        glue_charge(4);
  // The run reversed in place: (3 + digits) / 2 swaps of the outer cells.
reverse:
  /* 02062E */ A3 = A1;                                                      glue_charge(4);
  /* 020630 */ glue_set<16>(D3, glue_lsr<16>(D3, 1));                        glue_charge(8);
  /* 020632 */ glue_set<16>(D3, glue_sub<16>(D3, 1));                        glue_charge(4);
swap_cells:
  /* 020634 */ glue_set<16>(D4, glue_nz<16>(m68k_read16(A3)));               glue_charge(8);
  /* 020636 */ A0 -= 2; m68k_write16(A3, glue_nz<16>(m68k_read16(A0))); A3 += 2; glue_charge(14);
  /* 020638 */ m68k_write16(A0, glue_nz<16>(D4));                            glue_charge(8);
  /* 02063A */ GLUE_DBRA(3, swap_cells);
queue:
  /* 02063E */ A0 = A1;                                                      glue_charge(4);
  /* 020640 */ glue_set<16>(D1, glue_nz<16>(m68k_read16(A7))); A7 += 2;      glue_charge(8);
  /* 020642 */ glue_set<16>(D1, glue_add<16>(D1, 0xC000));                   glue_charge(8);
  /* 020646 */ glue_set<16>(D0, glue_nz<16>(8));                             glue_charge(8);
  /* 02064A */ D2 = glue_nz<32>(0x00804000);                                 glue_charge(12);
  /* 020650 */ GLUE_JSR_L(020650, 001272);
  // The level cursor: object 13 on the row list, else piece p - 1 of object g + 14.
  /* 020656 */ A0 = m68k_read32(A7); A7 += 4;                                glue_charge(12);
  /* 020658 */ glue_set<16>(D3, glue_nz<16>(m68k_read16(A7))); A7 += 2;      glue_charge(8);
  /* 02065A */ glue_set<16>(D3, glue_add<16>(D3, 14));                       glue_charge(8);
  /* 02065E */ A1 = m68k_read32(A7);                                         glue_charge(12);
  /* 020660 */ A7 -= 4; m68k_write32(A7, glue_nz<32>(A0));                   glue_charge(12);
  /* 020662 */ glue_nz<16>(m68k_read16(A1 + 8));                             glue_charge(12);
  /* 020666 */ GLUE_BCC_LOCAL(CC_NE, cursor_piece);
  /* 020668 */ D0 = glue_nz<32>(13);                                         glue_charge(4);
  /* 02066A */ GLUE_BSR_W(02066A, 0206AE);
  /* 02066E */ GLUE_BRA_LOCAL(done);
cursor_piece:
  /* 020670 */ glue_set<16>(D4, glue_nz<16>(m68k_read16(A1 + 8)));           glue_charge(12);
  /* 020674 */ glue_set<16>(D0, glue_nz<16>(D3));                            glue_charge(4);
  /* 020676 */ GLUE_BSR_W(020676, 0207D6);
  /* 02067A */ glue_set<16>(D4, glue_sub<16>(D4, 1));                        glue_charge(4);
  /* 02067C */ glue_set<16>(D4, glue_lsl<16>(D4, 3));                        glue_charge(12);
  /* 02067E */ A1 += glue_sext16(D4);                                        glue_charge(12);
  /* 020682 */ glue_set<16>(D1, glue_nz<16>(m68k_read16(A1)));               glue_charge(8);
  /* 020684 */ glue_set<16>(D1, glue_add<16>(D1, D7));                       glue_charge(4);
  /* 020686 */ glue_set<16>(D2, glue_nz<16>(m68k_read16(A1 + 2)));           glue_charge(12);
  /* 02068A */ glue_set<16>(D2, glue_nz<16>(D2 & 0xFF00));                   glue_charge(8);
  /* 02068E */ glue_set<16>(D3, glue_nz<16>(m68k_read16(A1 + 4)));           glue_charge(12);
  /* 020692 */ glue_set<16>(D3, glue_add<16>(D3, D5));                       glue_charge(4);
  /* 020694 */ glue_set<16>(D4, glue_nz<16>(m68k_read16(A1 + 6)));           glue_charge(12);
  /* 020698 */ glue_set<16>(D4, glue_add<16>(D4, D6));                       glue_charge(4);
  /* 02069A */ GLUE_JSR_L(02069A, 001CE0);
done:
  /* 0206A0 */ A0 = m68k_read32(A7); A7 += 4;                                glue_charge(12);
  /* 0206A2 */ A1 = m68k_read32(A7); A7 += 4;                                glue_charge(12);
  /* 0206A4 */ glue_set<16>(D5, glue_nz<16>(m68k_read16(A7))); A7 += 2;      glue_charge(8);
  /* 0206A6 */ A7 = glue_movem_load(0x00E0, A7, 0);                          glue_charge(24);  // d5-d7 (words)
  /* 0206AA */ A3 = m68k_read32(A7); A7 += 4;                                glue_charge(12);
  /* 0206AC */ GLUE_RTS(0);
}
