// The players' names after the first set-up screen and in the standings:
// the set-up words and edited names stored back into the records and the
// name buffers (a default name kept while its flag is set, an all-blank
// name replaced by the default), the edited form into the stored form
// (leading and trailing spaces dropped, '.' after the name), and an
// entrant's name by number (20 player 1, 19 player 2 in a two-player game,
// the others from the table the caller passes).
#include "guest/boot/boot.h"
#include "guest/fe_helpers/menus.h"
#include "guest/guest_ops.h"
#include "guest/sprites/span.h"

namespace {

// The records' set-up words (+0..+6 from here).
constexpr uint32_t kP1Setup = gram::player1_record + gram::pr_setup_words;
constexpr uint32_t kP2Setup = gram::player2_record + gram::pr_setup_words;

}  // namespace

// A0 := the name of entrant D0.w (1-20); A1 = the name table, D7.w its
// entry size.
void func_021336() {
  GLUE_ENTER();
  /* 021336 */ glue_cmp<16>(D0, 20);                                                 glue_charge(8);
  /* 02133A */ GLUE_BCC_LOCAL(CC_NE, second);
  /* 02133C */ A0 = A3V(player1_name);                                               glue_charge(8);
  /* 021340 */ GLUE_RTS(0);
second:
  /* 021342 */ glue_nz<16>(m68k_read16(A3V(two_player_flag)));                      glue_charge(12);
  /* 021346 */ GLUE_BCC_LOCAL(CC_EQ, table);
  /* 021348 */ glue_cmp<16>(D0, 19);                                                 glue_charge(8);
  /* 02134C */ GLUE_BCC_LOCAL(CC_NE, table);
  /* 02134E */ A0 = A3V(player2_name);                                               glue_charge(8);
  /* 021352 */ GLUE_RTS(0);
table:
  {
    const SpriteSpan s = span_begin(3, 4 + mulu_cycles(D7) + 12);
    /* 021354 */ glue_set<16>(D0, glue_sub<16>(D0, 1));                              span_step(s, 4);
    /* 021356 */ D0 = glue_mulu(D0, D7);                                             span_step(s, mulu_cycles(D7));
    /* 021358 */ A0 = A1 + glue_sext16(D0);                                          span_step(s, 12);
    span_end(s);
  }
  /* 02135C */ GLUE_RTS(0);
}

// Both players' set-up words back into their records; each name stored
// unless the player kept the default name (flag +14 non-zero), an all-blank
// one replaced by the default name with the flag set again.
void func_021860() {
  GLUE_ENTER();
  /* 021860 */ m68k_write16(at3<kP1Setup + 0>(), glue_nz<16>(m68k_read16(A4 + 10)));     glue_charge(20);
  /* 021866 */ m68k_write16(at3<kP1Setup + 2>(), glue_nz<16>(m68k_read16(A4 + 12)));     glue_charge(20);
  /* 02186C */ m68k_write16(at3<kP1Setup + 4>(), glue_nz<16>(m68k_read16(A4 + 14)));     glue_charge(20);
  /* 021872 */ m68k_write16(at3<kP1Setup + 6>(), glue_nz<16>(m68k_read16(A4 + 16)));     glue_charge(20);
  /* 021878 */ glue_nz<16>(m68k_read16(A4 + 16));                                    glue_charge(12);
  /* 02187C */ GLUE_BCC_LOCAL(CC_NE, second);
  {
    const SpriteSpan s = span_begin(2, 20);
    /* 021880 */ A0 = A4 + 18;                                                       span_step(s, 8);
    /* 021884 */ A1 = gram::player1_name;                                            span_step(s, 12);
    span_end(s);
  }
  /* 02188A */ GLUE_BSR_W(02188A, 0218CA);
  /* 02188E */ GLUE_BCC_LOCAL(CC_NE, second);
  /* 021890 */ GLUE_JSR_L(021890, 002138);
second:
  /* 021896 */ m68k_write16(at3<kP2Setup + 0>(), glue_nz<16>(m68k_read16(A4 + 120)));    glue_charge(20);
  /* 02189C */ m68k_write16(at3<kP2Setup + 2>(), glue_nz<16>(m68k_read16(A4 + 122)));    glue_charge(20);
  /* 0218A2 */ m68k_write16(at3<kP2Setup + 4>(), glue_nz<16>(m68k_read16(A4 + 124)));    glue_charge(20);
  /* 0218A8 */ m68k_write16(at3<kP2Setup + 6>(), glue_nz<16>(m68k_read16(A4 + 126)));    glue_charge(20);
  /* 0218AE */ glue_nz<16>(m68k_read16(A4 + 126));                                   glue_charge(12);
  /* 0218B2 */ GLUE_BCC_LOCAL(CC_NE, done);
  {
    const SpriteSpan s = span_begin(2, 16);
    /* 0218B4 */ A0 = A4 + 128;                                                      span_step(s, 8);
    /* 0218B8 */ A1 = A3V(player2_name);                                             span_step(s, 8);
    span_end(s);
  }
  /* 0218BC */ GLUE_BSR_W(0218BC, 0218CA);
  /* 0218C0 */ GLUE_BCC_LOCAL(CC_NE, done);
  /* 0218C2 */ GLUE_JSR_L(0218C2, 00214A);
done:
  /* 0218C8 */ GLUE_RTS(0);
}

// An edited name (A0, 12 bytes) into the stored form at A1. All spaces:
// D1 = 0 with Z set, A0 and A1's bytes as they were. Otherwise the
// characters from the first to the last that is not a space, '.' after
// them, D1 = 1 with Z clear and D2.w = the trailing spaces.
void func_0218CA() {
  GLUE_ENTER();
  /* 0218CA */ A7 -= 4; m68k_write32(A7, glue_nz<32>(A0));                           glue_charge(12);
  /* 0218CC */ glue_set<16>(D7, glue_nz<16>(11));                                    glue_charge(8);
  /* 0218D0 */ glue_set<16>(D1, glue_clr());                                         glue_charge(4);
lead:
  /* 0218D2 */ glue_cmp<8>(m68k_read8(A0), 0x20); A0 += 1;                           glue_charge(12);
  /* 0218D6 */ GLUE_BCC_LOCAL(CC_NE, found);
  /* 0218D8 */ glue_set<16>(D1, glue_add<16>(D1, 1));                                glue_charge(4);
  /* 0218DA */ GLUE_DBRA(7, lead);
  /* 0218DE */ A0 = m68k_read32(A7); A7 += 4;                                        glue_charge(12);
  /* 0218E0 */ D1 = glue_nz<32>(0);                                                  glue_charge(4);
  /* 0218E2 */ GLUE_RTS(0);
found:
  /* 0218E4 */ A0 = m68k_read32(A7); A7 += 4;                                        glue_charge(12);
  /* 0218E6 */ A7 -= 4; m68k_write32(A7, glue_nz<32>(A0));                           glue_charge(12);
  /* 0218E8 */ glue_set<16>(D7, glue_nz<16>(11));                                    glue_charge(8);
  /* 0218EC */ A0 += 11;                                                             glue_charge(8);
  /* 0218F0 */ glue_set<16>(D2, glue_clr());                                         glue_charge(4);
trail:
  /* 0218F2 */ glue_cmp<8>(m68k_read8(A0), 0x20);                                    glue_charge(12);
  /* 0218F6 */ GLUE_BCC_LOCAL(CC_NE, fill);
  /* 0218F8 */ A0 -= 1;                                                              glue_charge(8);
  /* 0218FA */ glue_set<16>(D2, glue_add<16>(D2, 1));                                glue_charge(4);
  /* 0218FC */ GLUE_DBRA(7, trail);
fill:
  /* 021900 */ A0 = m68k_read32(A7); A7 += 4;                                        glue_charge(12);
  /* 021902 */ A7 -= 4; m68k_write32(A7, glue_nz<32>(A1));                           glue_charge(12);
  /* 021904 */ glue_set<16>(D7, glue_nz<16>(11));                                    glue_charge(8);
dots:
  /* 021908 */ m68k_write8(A1, glue_nz<8>(0x2E)); A1 += 1;                           glue_charge(12);
  /* 02190C */ GLUE_DBRA(7, dots);
  /* 021910 */ A1 = m68k_read32(A7); A7 += 4;                                        glue_charge(12);
  /* 021912 */ glue_set<16>(D7, glue_nz<16>(11));                                    glue_charge(8);
  /* 021916 */ glue_set<16>(D7, glue_sub<16>(D7, D1));                               glue_charge(4);
  /* 021918 */ glue_set<16>(D7, glue_sub<16>(D7, D2));                               glue_charge(4);
  /* 02191A */ A0 += glue_sext16(D1);                                                glue_charge(8);
copy:
  /* 02191C */ m68k_write8(A1, glue_nz<8>(m68k_read8(A0))); A0 += 1; A1 += 1;        glue_charge(12);
  /* 02191E */ GLUE_DBRA(7, copy);
  /* 021922 */ D1 = glue_nz<32>(1);                                                  glue_charge(4);
  /* 021924 */ GLUE_RTS(0);
}
