// The set-up values of the pre-race screens both ways between the player
// records (and the two name buffers) and the screens' per-player objects:
// the option rows of the options screen (rows 0-8 the low bytes of option
// bytes 1-5, 8, 7, 6, 9; row 9 the money word) and the set-up words and
// names of the first set-up screen. A stored name is left-aligned with '.'
// after it; the editable form has spaces instead and a length word.
#include "guest/boot/boot.h"
#include "guest/fe_screens/setup_screen.h"
#include "guest/guest_ops.h"
#include "guest/sprites/span.h"

namespace {

// The records' option bytes (+0..+8 from here), money words and set-up words.
constexpr uint32_t kP1Options = gram::player1_record + gram::pr_option_bytes;
constexpr uint32_t kP2Options = gram::player2_record + gram::pr_option_bytes;
constexpr uint32_t kP1Money = gram::player1_record + gram::pr_money;
constexpr uint32_t kP2Money = gram::player2_record + gram::pr_money;
constexpr uint32_t kP1Setup = gram::player1_record + gram::pr_setup_words;
constexpr uint32_t kP2Setup = gram::player2_record + gram::pr_setup_words;

}  // namespace

// ---------------------------------------------------------------- option rows

// Rows back into the records, both players whatever two_player_flag holds;
// a row above 255 keeps only its low byte.
void func_02009A() {
  GLUE_ENTER();
  /* 02009A */ m68k_write8(at3<kP1Options + 0>(), glue_nz<8>(m68k_read8(A4 + 11)));                     glue_charge(20);
  /* 0200A0 */ m68k_write8(at3<kP2Options + 0>(), glue_nz<8>(m68k_read8(A4 + 131)));                    glue_charge(20);
  /* 0200A6 */ m68k_write8(at3<kP1Options + 1>(), glue_nz<8>(m68k_read8(A4 + 13)));                     glue_charge(20);
  /* 0200AC */ m68k_write8(at3<kP2Options + 1>(), glue_nz<8>(m68k_read8(A4 + 133)));                    glue_charge(20);
  /* 0200B2 */ m68k_write8(at3<kP1Options + 2>(), glue_nz<8>(m68k_read8(A4 + 15)));                     glue_charge(20);
  /* 0200B8 */ m68k_write8(at3<kP2Options + 2>(), glue_nz<8>(m68k_read8(A4 + 135)));                    glue_charge(20);
  /* 0200BE */ m68k_write8(at3<kP1Options + 3>(), glue_nz<8>(m68k_read8(A4 + 17)));                     glue_charge(20);
  /* 0200C4 */ m68k_write8(at3<kP2Options + 3>(), glue_nz<8>(m68k_read8(A4 + 137)));                    glue_charge(20);
  /* 0200CA */ m68k_write8(at3<kP1Options + 4>(), glue_nz<8>(m68k_read8(A4 + 19)));                     glue_charge(20);
  /* 0200D0 */ m68k_write8(at3<kP2Options + 4>(), glue_nz<8>(m68k_read8(A4 + 139)));                    glue_charge(20);
  /* 0200D6 */ m68k_write8(at3<kP1Options + 7>(), glue_nz<8>(m68k_read8(A4 + 21)));                     glue_charge(20);
  /* 0200DC */ m68k_write8(at3<kP2Options + 7>(), glue_nz<8>(m68k_read8(A4 + 141)));                    glue_charge(20);
  /* 0200E2 */ m68k_write8(at3<kP1Options + 6>(), glue_nz<8>(m68k_read8(A4 + 23)));                     glue_charge(20);
  /* 0200E8 */ m68k_write8(at3<kP2Options + 6>(), glue_nz<8>(m68k_read8(A4 + 143)));                    glue_charge(20);
  /* 0200EE */ m68k_write8(at3<kP1Options + 5>(), glue_nz<8>(m68k_read8(A4 + 25)));                     glue_charge(20);
  /* 0200F4 */ m68k_write8(at3<kP2Options + 5>(), glue_nz<8>(m68k_read8(A4 + 145)));                    glue_charge(20);
  /* 0200FA */ m68k_write8(at3<kP1Options + 8>(), glue_nz<8>(m68k_read8(A4 + 27)));                     glue_charge(20);
  /* 020100 */ m68k_write8(at3<kP2Options + 8>(), glue_nz<8>(m68k_read8(A4 + 147)));                    glue_charge(20);
  /* 020106 */ m68k_write16(at3<kP1Money>(), glue_nz<16>(m68k_read16(A4 + 28)));                 glue_charge(20);
  /* 02010C */ m68k_write16(at3<kP2Money>(), glue_nz<16>(m68k_read16(A4 + 148)));                glue_charge(20);
  /* 020112 */ GLUE_RTS(0);
}

// Both objects' ten rows cleared, then filled; leaves D7.w = $FFFF and
// A1 = A4 + 150.
void func_020114() {
  GLUE_ENTER();
  {
    const SpriteSpan s = span_begin(2, 12);
    /* 020114 */ A1 = A4 + 10;                                                       span_step(s, 8);
    /* 020118 */ D7 = glue_nz<32>(9);                                                span_step(s, 4);
    span_end(s);
  }
clear1:
  /* 02011A */ m68k_read16(A1); m68k_write16(A1, glue_clr()); A1 += 2;             glue_charge(12);
  /* 02011C */ GLUE_DBRA(7, clear1);
  {
    const SpriteSpan s = span_begin(2, 12);
    /* 020120 */ A1 = A4 + 130;                                                      span_step(s, 8);
    /* 020124 */ D7 = glue_nz<32>(9);                                                span_step(s, 4);
    span_end(s);
  }
clear2:
  /* 020126 */ m68k_read16(A1); m68k_write16(A1, glue_clr()); A1 += 2;             glue_charge(12);
  /* 020128 */ GLUE_DBRA(7, clear2);
  /* 02012C */ m68k_write8(A4 + 27, glue_nz<8>(m68k_read8(at3<kP1Options + 8>())));                     glue_charge(20);
  /* 020132 */ m68k_write8(A4 + 147, glue_nz<8>(m68k_read8(at3<kP2Options + 8>())));                    glue_charge(20);
  /* 020138 */ m68k_write16(A4 + 28, glue_nz<16>(m68k_read16(at3<kP1Money>())));                 glue_charge(20);
  /* 02013E */ m68k_write16(A4 + 148, glue_nz<16>(m68k_read16(at3<kP2Money>())));                glue_charge(20);
  /* 020144 */ m68k_write8(A4 + 11, glue_nz<8>(m68k_read8(at3<kP1Options + 0>())));                     glue_charge(20);
  /* 02014A */ m68k_write8(A4 + 131, glue_nz<8>(m68k_read8(at3<kP2Options + 0>())));                    glue_charge(20);
  /* 020150 */ m68k_write8(A4 + 13, glue_nz<8>(m68k_read8(at3<kP1Options + 1>())));                     glue_charge(20);
  /* 020156 */ m68k_write8(A4 + 133, glue_nz<8>(m68k_read8(at3<kP2Options + 1>())));                    glue_charge(20);
  /* 02015C */ m68k_write8(A4 + 15, glue_nz<8>(m68k_read8(at3<kP1Options + 2>())));                     glue_charge(20);
  /* 020162 */ m68k_write8(A4 + 135, glue_nz<8>(m68k_read8(at3<kP2Options + 2>())));                    glue_charge(20);
  /* 020168 */ m68k_write8(A4 + 17, glue_nz<8>(m68k_read8(at3<kP1Options + 3>())));                     glue_charge(20);
  /* 02016E */ m68k_write8(A4 + 137, glue_nz<8>(m68k_read8(at3<kP2Options + 3>())));                    glue_charge(20);
  /* 020174 */ m68k_write8(A4 + 19, glue_nz<8>(m68k_read8(at3<kP1Options + 4>())));                     glue_charge(20);
  /* 02017A */ m68k_write8(A4 + 139, glue_nz<8>(m68k_read8(at3<kP2Options + 4>())));                    glue_charge(20);
  /* 020180 */ m68k_write8(A4 + 25, glue_nz<8>(m68k_read8(at3<kP1Options + 5>())));                     glue_charge(20);
  /* 020186 */ m68k_write8(A4 + 145, glue_nz<8>(m68k_read8(at3<kP2Options + 5>())));                    glue_charge(20);
  /* 02018C */ m68k_write8(A4 + 23, glue_nz<8>(m68k_read8(at3<kP1Options + 6>())));                     glue_charge(20);
  /* 020192 */ m68k_write8(A4 + 143, glue_nz<8>(m68k_read8(at3<kP2Options + 6>())));                    glue_charge(20);
  /* 020198 */ m68k_write8(A4 + 21, glue_nz<8>(m68k_read8(at3<kP1Options + 7>())));                     glue_charge(20);
  /* 02019E */ m68k_write8(A4 + 141, glue_nz<8>(m68k_read8(at3<kP2Options + 7>())));                    glue_charge(20);
  /* 0201A4 */ GLUE_RTS(0);
}

// ---------------------------------------------------------------- set-up words and names

// Both set-up objects from the records, player 1 first whatever
// two_player_flag holds: the four set-up words at +8..+14, the name in
// editable form at +16 and its length at +30.
void func_021930() {
  GLUE_ENTER();
  /* 021930 */ m68k_write16(A4 + 10, glue_nz<16>(m68k_read16(at3<kP1Setup + 0>())));       glue_charge(20);
  /* 021936 */ m68k_write16(A4 + 12, glue_nz<16>(m68k_read16(at3<kP1Setup + 2>())));       glue_charge(20);
  /* 02193C */ m68k_write16(A4 + 14, glue_nz<16>(m68k_read16(at3<kP1Setup + 4>())));       glue_charge(20);
  /* 021942 */ m68k_write16(A4 + 16, glue_nz<16>(m68k_read16(at3<kP1Setup + 6>())));       glue_charge(20);
  {
    const SpriteSpan s = span_begin(2, 16);
    /* 021948 */ A0 = A3V(player1_name);                                             span_step(s, 8);
    /* 02194C */ A1 = A4 + 18;                                                       span_step(s, 8);
    span_end(s);
  }
  /* 021950 */ GLUE_BSR_W(021950, 021982);
  /* 021954 */ m68k_write16(A4 + 32, glue_nz<16>(D2));                               glue_charge(12);
  /* 021958 */ m68k_write16(A4 + 120, glue_nz<16>(m68k_read16(at3<kP2Setup + 0>())));      glue_charge(20);
  /* 02195E */ m68k_write16(A4 + 122, glue_nz<16>(m68k_read16(at3<kP2Setup + 2>())));      glue_charge(20);
  /* 021964 */ m68k_write16(A4 + 124, glue_nz<16>(m68k_read16(at3<kP2Setup + 4>())));      glue_charge(20);
  /* 02196A */ m68k_write16(A4 + 126, glue_nz<16>(m68k_read16(at3<kP2Setup + 6>())));      glue_charge(20);
  {
    const SpriteSpan s = span_begin(2, 16);
    /* 021970 */ A0 = A3V(player2_name);                                             span_step(s, 8);
    /* 021974 */ A1 = A4 + 128;                                                      span_step(s, 8);
    span_end(s);
  }
  /* 021978 */ GLUE_BSR_W(021978, 021982);
  /* 02197C */ m68k_write16(A4 + 142, glue_nz<16>(D2));                              glue_charge(12);
  /* 021980 */ GLUE_RTS(0);
}

// One stored name (A0) into editable form at A1: '.' becomes a space (D3.w
// counts them). D2.w = 1 + the last position that is not a space, 1 when
// there is none, 0 when all twelve were '.'; D1.w = 12, D7.w = $FFFF.
void func_021982() {
  GLUE_ENTER();
  {
    const SpriteSpan s = span_begin(4, 20);
    /* 021982 */ glue_set<16>(D7, glue_nz<16>(11));                                   span_step(s, 8);
    /* 021986 */ glue_set<16>(D1, glue_clr());                                        span_step(s, 4);
    /* 021988 */ glue_set<16>(D2, glue_clr());                                        span_step(s, 4);
    /* 02198A */ glue_set<16>(D3, glue_clr());                                        span_step(s, 4);
    span_end(s);
  }
next:
  /* 02198C */ glue_set<8>(D0, glue_nz<8>(m68k_read8(A0))); A0 += 1;                 glue_charge(8);
  /* 02198E */ glue_cmp<8>(D0, 0x2E);                                                glue_charge(8);
  /* 021992 */ GLUE_BCC_LOCAL(CC_NE, put);
  /* 021994 */ glue_set<16>(D3, glue_add<16>(D3, 1));                                glue_charge(4);
  /* 021996 */ glue_set<8>(D0, glue_nz<8>(0x20));                                    glue_charge(8);
put:
  /* 02199A */ m68k_write8(A1, glue_nz<8>(D0)); A1 += 1;                             glue_charge(8);
  /* 02199C */ glue_cmp<8>(D0, 0x20);                                                glue_charge(8);
  /* 0219A0 */ GLUE_BCC_LOCAL(CC_EQ, blank);
  /* 0219A2 */ glue_set<16>(D2, glue_nz<16>(D1));                                    glue_charge(4);
blank:
  /* 0219A4 */ glue_set<16>(D1, glue_add<16>(D1, 1));                                glue_charge(4);
  /* 0219A6 */ GLUE_DBRA(7, next);
  /* 0219AA */ glue_set<16>(D2, glue_add<16>(D2, 1));                                glue_charge(4);
  /* 0219AC */ glue_cmp<16>(D3, 12);                                                 glue_charge(8);
  /* 0219B0 */ GLUE_BCC_LOCAL(CC_NE, done);
  /* 0219B2 */ glue_set<16>(D2, glue_clr());                                         glue_charge(4);
done:
  /* 0219B4 */ GLUE_RTS(0);
}
