// The first set-up screen's page handlers on the player's object (A4 =
// setup_obj_p1 or setup_obj_p2): the main page (a hook site the game layer
// takes over), the name entry with its blanking of a default name, and the
// three set-up word steppers. A change stores the pad byte in +28, sets the
// release counter +38 to 2 and moves the state +2 one on, to the release
// wait; every path answers D0.w = 0.
#include "guest/fe_helpers/menus.h"
#include "guest/guest_ops.h"

namespace {

constexpr uint32_t kKeyMap = 0x021B64;     // ROM: 5 rows of 8 key codes
constexpr uint32_t kCharacters = 0x02203C;  // ROM: the character table, key code k its entry k - 2

}  // namespace

// Main page: cursor +4 over five entries (wraps). Start on entry 0 goes to
// state 2 (two players) or 3 (one player); on 1-4 names the page in +36 and
// goes to state 5.
void func_021A62() {
  GLUE_ENTER();
  /* 021A62 */ GLUE_HOOK(021A62);
  /* 021A62 */ glue_set<16>(D0, glue_nz<16>(D0 & 0x00FF));                   glue_charge(8);
  /* 021A66 */ GLUE_BCC_LOCAL(CC_EQ, done);
  /* 021A68 */ m68k_write16(A4 + SetupObject::last, glue_nz<16>(D0));        glue_charge(12);
  /* 021A6C */ glue_set<16>(D1, glue_nz<16>(m68k_read16(A4 + SetupObject::cursor))); glue_charge(12);
  /* 021A70 */ glue_btst(D0, 0);                                             glue_charge(10);
  /* 021A74 */ GLUE_BCC_LOCAL(CC_EQ, down);
  /* 021A76 */ glue_nz<16>(D1);                                              glue_charge(4);
  /* 021A78 */ GLUE_BCC_LOCAL(CC_NE, up_one);
  /* 021A7A */ glue_set<16>(D1, glue_nz<16>(4));                             glue_charge(8);
  /* 021A7E */ GLUE_BRA_LOCAL(store);
up_one:
  /* 021A80 */ glue_set<16>(D1, glue_sub<16>(D1, 1));                        glue_charge(4);
  /* 021A82 */ GLUE_BRA_LOCAL(store);
down:
  /* 021A84 */ glue_btst(D0, 1);                                             glue_charge(10);
  /* 021A88 */ GLUE_BCC_LOCAL(CC_EQ, start);
  /* 021A8A */ glue_cmp<16>(D1, 4);                                          glue_charge(8);
  /* 021A8E */ GLUE_BCC_LOCAL(CC_NE, down_one);
  /* 021A90 */ glue_set<16>(D1, glue_clr());                                 glue_charge(4);
  /* 021A92 */ GLUE_BRA_LOCAL(store);
down_one:
  /* 021A94 */ glue_set<16>(D1, glue_add<16>(D1, 1));                        glue_charge(4);
  /* 021A96 */ GLUE_BRA_LOCAL(store);
start:
  /* 021A98 */ glue_btst(D0, 7);                                             glue_charge(10);
  /* 021A9C */ GLUE_BCC_LOCAL(CC_EQ, done);
  /* 021A9E */ glue_nz<16>(D1);                                              glue_charge(4);
  /* 021AA0 */ GLUE_BCC_LOCAL(CC_NE, page);
  /* 021AA2 */ glue_set<16>(D0, glue_nz<16>(2));                             glue_charge(8);
  /* 021AA6 */ glue_nz<16>(m68k_read16(A3V(two_player_flag)));              glue_charge(12);
  /* 021AAA */ GLUE_BCC_LOCAL(CC_NE, closing);
  /* 021AAC */ glue_set<16>(D0, glue_nz<16>(3));                             glue_charge(8);
closing:
  /* 021AB0 */ m68k_write16(A4 + SetupObject::state, glue_nz<16>(D0));       glue_charge(12);
  /* 021AB4 */ GLUE_BRA_LOCAL(done);
page:
  /* 021AB6 */ m68k_write16(A4 + SetupObject::next_page, glue_nz<16>(D1));   glue_charge(12);
  /* 021ABA */ m68k_write16(A4 + SetupObject::state, glue_nz<16>(5));        glue_charge(16);
  /* 021AC0 */ GLUE_BRA_LOCAL(done);
store:
  /* 021AC2 */ m68k_write16(A4 + SetupObject::state, glue_add<16>(m68k_read16(A4 + SetupObject::state), 1)); glue_charge(16);
  /* 021AC6 */ m68k_write16(A4 + SetupObject::counter, glue_nz<16>(2));      glue_charge(16);
  /* 021ACC */ m68k_write16(A4 + SetupObject::cursor, glue_nz<16>(D1));      glue_charge(12);
done:
  /* 021AD0 */ glue_set<16>(D0, glue_clr());                                 glue_charge(4);
  /* 021AD2 */ GLUE_RTS(0);
}

// Name entry: a direction moves the highlight (+32 column, +34 row, +6 the
// key's code) one cell, wrapping, on past every cell of the key it leaves;
// A, B or C uses the key: 0 ends the editing (state 3), 1 deletes the last
// character, 2 and above append the character table's entry code - 2. A
// default name (+14 set) is blanked by the first delete or character.
// At most 12 characters; a full name or an empty one's delete changes
// nothing.
//
// The search for the next key has no bound: on a key map whose whole row
// (Left, Right) or column (Up, Down) carries the current code it never ends,
// and once it has gone round it yields to the host on every pass.
void func_021AD8() {
  GLUE_ENTER();
  uint32_t passes = 0;
  /* 021AD8 */ glue_set<16>(D0, glue_nz<16>(D0 & 0x00FF));                   glue_charge(8);
  /* 021ADC */ GLUE_BCC(CC_EQ, 021C0A);
  /* 021AE0 */ m68k_write16(A4 + SetupObject::last, glue_nz<16>(D0));        glue_charge(12);
  /* 021AE4 */ glue_set<16>(D1, glue_nz<16>(m68k_read16(A4 + SetupObject::key)));    glue_charge(12);
  /* 021AE8 */ glue_set<16>(D3, glue_nz<16>(m68k_read16(A4 + SetupObject::column))); glue_charge(12);
  /* 021AEC */ glue_set<16>(D4, glue_nz<16>(m68k_read16(A4 + SetupObject::row)));    glue_charge(12);
  /* 021AF0 */ glue_set<16>(D2, glue_nz<16>(D0));                            glue_charge(4);
  /* 021AF2 */ glue_set<16>(D2, glue_nz<16>(D2 & 0x000F));                   glue_charge(8);
  /* 021AF6 */ GLUE_BCC_LOCAL(CC_NE, move);
  /* 021AF8 */ glue_set<8>(D0, glue_nz<8>(D0 & 0x70));                       glue_charge(8);
  /* 021AFC */ GLUE_BCC(CC_EQ, 021C0A);
  /* 021B00 */ glue_nz<16>(D1);                                              glue_charge(4);
  /* 021B02 */ GLUE_BCC(CC_EQ, 021C04);
  /* 021B06 */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A4 + SetupObject::length))); glue_charge(12);
  /* 021B0A */ A0 = A4 + SetupObject::name;                                  glue_charge(8);
  /* 021B0E */ glue_cmp<16>(D1, 1);                                          glue_charge(8);
  /* 021B12 */ GLUE_BCC_LOCAL(CC_EQ, erase);
  /* 021B16 */ GLUE_BRA_LOCAL(character);
move:
  /* 021B1A */ glue_btst(D0, 0);                                             glue_charge(10);
  /* 021B1E */ GLUE_BCC_LOCAL(CC_EQ, not_up);
  /* 021B20 */ glue_set<16>(D4, glue_sub<16>(D4, 1));                        glue_charge(4);
  /* 021B22 */ GLUE_BCC_LOCAL(CC_PL, lookup);
  /* 021B24 */ D4 = glue_nz<32>(4);                                         glue_charge(4);
  /* 021B26 */ GLUE_BRA_LOCAL(lookup);
not_up:
  /* 021B28 */ glue_btst(D0, 1);                                             glue_charge(10);
  /* 021B2C */ GLUE_BCC_LOCAL(CC_EQ, not_down);
  /* 021B2E */ glue_set<16>(D4, glue_add<16>(D4, 1));                        glue_charge(4);
  /* 021B30 */ glue_cmp<16>(D4, 5);                                          glue_charge(8);
  /* 021B34 */ GLUE_BCC_LOCAL(CC_NE, lookup);
  /* 021B36 */ glue_set<16>(D4, glue_clr());                                 glue_charge(4);
  /* 021B38 */ GLUE_BRA_LOCAL(lookup);
not_down:
  /* 021B3A */ glue_btst(D0, 2);                                             glue_charge(10);
  /* 021B3E */ GLUE_BCC_LOCAL(CC_EQ, right);
  /* 021B40 */ glue_set<16>(D3, glue_sub<16>(D3, 1));                        glue_charge(4);
  /* 021B42 */ GLUE_BCC_LOCAL(CC_PL, lookup);
  /* 021B44 */ glue_set<16>(D3, glue_nz<16>(7));                             glue_charge(8);
  /* 021B48 */ GLUE_BRA_LOCAL(lookup);
right:
  /* 021B4A */ glue_set<16>(D3, glue_add<16>(D3, 1));                        glue_charge(4);
  /* 021B4C */ glue_cmp<16>(D3, 8);                                          glue_charge(8);
  /* 021B50 */ GLUE_BCC_LOCAL(CC_NE, lookup);
  /* 021B52 */ glue_set<16>(D3, glue_clr());                                 glue_charge(4);
lookup:
  /* 021B54 */ glue_set<16>(D2, glue_nz<16>(D4));                            glue_charge(4);
  /* 021B56 */ glue_set<16>(D2, glue_lsl<16>(D2, 3));                        glue_charge(12);
  /* 021B58 */ glue_set<16>(D2, glue_add<16>(D2, D3));                       glue_charge(4);
  /* 021B5A */ glue_set<8>(D2, glue_nz<8>(m68k_read8(kKeyMap + glue_sext16(D2))));   glue_charge(14);
  /* 021B5E */ glue_set<16>(D2, glue_nz<16>(D2 & 0x00FF));                   glue_charge(8);
  /* 021B62 */ GLUE_BRA_LOCAL(found);  // over the key map
found:
  /* 021B8C */ glue_cmp<16>(D2, D1);                                         glue_charge(4);
  if (glue_cc(CC_EQ) && ++passes >= ((D0 & 0x03) ? 5u : 8u)) glue_wait_loop_yield();  // gone round: never ends
  /* 021B8E */ GLUE_BCC_LOCAL(CC_EQ, move);
  /* 021B90 */ m68k_write16(A4 + SetupObject::key, glue_nz<16>(D2));         glue_charge(12);
  /* 021B94 */ m68k_write16(A4 + SetupObject::column, glue_nz<16>(D3));      glue_charge(12);
  /* 021B98 */ m68k_write16(A4 + SetupObject::row, glue_nz<16>(D4));         glue_charge(12);
  /* 021B9C */ GLUE_BRA_LOCAL(step);
erase:
  /* 021B9E */ glue_nz<16>(D0);                                              glue_charge(4);
  /* 021BA0 */ GLUE_BCC(CC_EQ, 021C0A);
  /* 021BA4 */ glue_nz<16>(m68k_read16(A4 + SetupObject::default_flag));    glue_charge(12);
  /* 021BA8 */ GLUE_BCC_LOCAL(CC_EQ, erase_one);
  /* 021BAA */ GLUE_BSR_W(021BAA, 021BEC);
  /* 021BAE */ GLUE_BRA_LOCAL(length);
erase_one:
  /* 021BB0 */ glue_set<16>(D0, glue_sub<16>(D0, 1));                        glue_charge(4);
  /* 021BB2 */ m68k_write8(A0 + glue_sext16(D0), glue_nz<8>(0x20));          glue_charge(18);
length:
  /* 021BB8 */ m68k_write16(A4 + SetupObject::length, glue_nz<16>(D0));      glue_charge(12);
step:
  /* 021BBC */ m68k_write16(A4 + SetupObject::state, glue_add<16>(m68k_read16(A4 + SetupObject::state), 1)); glue_charge(16);
  /* 021BC0 */ m68k_write16(A4 + SetupObject::counter, glue_nz<16>(2));      glue_charge(16);
  /* 021BC6 */ GLUE_BRA(021C0A);
character:
  /* 021BC8 */ glue_nz<16>(m68k_read16(A4 + SetupObject::default_flag));    glue_charge(12);
  /* 021BCC */ GLUE_BCC_LOCAL(CC_NE, blank_first);
append:
  /* 021BCE */ glue_cmp<16>(D0, 12);                                         glue_charge(8);
  /* 021BD2 */ GLUE_BCC(CC_EQ, 021C0A);
  /* 021BD4 */ A7 -= 4; m68k_write32(A7, glue_nz<32>(A1));                   glue_charge(12);
  /* 021BD6 */ A1 = kCharacters;                                             glue_charge(8);
  /* 021BDA */ m68k_write8(A0 + glue_sext16(D0), glue_nz<8>(m68k_read8(A1 - 2 + glue_sext16(D1)))); glue_charge(24);
  /* 021BE0 */ glue_set<16>(D0, glue_add<16>(D0, 1));                        glue_charge(4);
  /* 021BE2 */ A1 = m68k_read32(A7); A7 += 4;                                glue_charge(12);
  /* 021BE4 */ GLUE_BRA_LOCAL(length);
blank_first:
  /* 021BE6 */ GLUE_BSR_W(021BE6, 021BEC);
  /* 021BEA */ GLUE_BRA_LOCAL(append);
}

// The name at A0 blanked: twelve spaces, the default-name flag +14 cleared,
// D0.w = 0; A0 kept, D2.w = $FFFF.
void func_021BEC() {
  GLUE_ENTER();
  /* 021BEC */ glue_set<16>(D0, glue_clr());                                 glue_charge(4);
  /* 021BEE */ m68k_read16(A4 + SetupObject::default_flag); m68k_write16(A4 + SetupObject::default_flag, glue_clr()); glue_charge(16);
  /* 021BF2 */ A7 -= 4; m68k_write32(A7, glue_nz<32>(A0));                   glue_charge(12);
  /* 021BF4 */ glue_set<16>(D2, glue_nz<16>(11));                            glue_charge(8);
fill:
  /* 021BF8 */ m68k_write8(A0, glue_nz<8>(0x20)); A0 += 1;                   glue_charge(12);
  /* 021BFC */ GLUE_DBRA(2, fill);
  /* 021C00 */ A0 = m68k_read32(A7); A7 += 4;                                glue_charge(12);
  /* 021C02 */ GLUE_RTS(0);
}

// ---------------------------------------------------------------- set-up word steppers

// No wrapping: the decrease at 0 and the increase at the maximum store only
// the pad byte; A, B or C goes to state 3.

// Set-up word 1 (+8): Left and Right over 0-1.
void func_021C0E() {
  GLUE_ENTER();
  /* 021C0E */ glue_set<16>(D0, glue_nz<16>(D0 & 0x00FF));                              glue_charge(8);
  /* 021C12 */ GLUE_BCC_LOCAL(CC_EQ, done);
  /* 021C14 */ m68k_write16(A4 + SetupObject::last, glue_nz<16>(D0));                   glue_charge(12);
  /* 021C18 */ glue_set<16>(D1, glue_nz<16>(m68k_read16(A4 + SetupObject::word_1)));    glue_charge(12);
  /* 021C1C */ glue_btst(D0, 2);                                                        glue_charge(10);
  /* 021C20 */ GLUE_BCC_LOCAL(CC_EQ, increase);
  /* 021C22 */ glue_nz<16>(D1);                                                         glue_charge(4);
  /* 021C24 */ GLUE_BCC_LOCAL(CC_EQ, done);
  /* 021C26 */ glue_set<16>(D1, glue_sub<16>(D1, 1));                                   glue_charge(4);
  /* 021C28 */ GLUE_BRA_LOCAL(store);
increase:
  /* 021C2A */ glue_btst(D0, 3);                                                        glue_charge(10);
  /* 021C2E */ GLUE_BCC_LOCAL(CC_EQ, action);
  /* 021C30 */ glue_cmp<16>(D1, 1);                                                     glue_charge(8);
  /* 021C34 */ GLUE_BCC_LOCAL(CC_EQ, done);
  /* 021C36 */ glue_set<16>(D1, glue_add<16>(D1, 1));                                   glue_charge(4);
  /* 021C38 */ GLUE_BRA_LOCAL(store);
action:
  /* 021C3A */ glue_set<8>(D0, glue_nz<8>(D0 & 0x70));                                  glue_charge(8);
  /* 021C3E */ GLUE_BCC_LOCAL(CC_EQ, done);
  /* 021C40 */ m68k_write16(A4 + SetupObject::state, glue_nz<16>(3));                   glue_charge(16);
  /* 021C46 */ GLUE_BRA_LOCAL(done);
store:
  /* 021C48 */ m68k_write16(A4 + SetupObject::state, glue_add<16>(m68k_read16(A4 + SetupObject::state), 1)); glue_charge(16);
  /* 021C4C */ m68k_write16(A4 + SetupObject::counter, glue_nz<16>(2));                 glue_charge(16);
  /* 021C52 */ m68k_write16(A4 + SetupObject::word_1, glue_nz<16>(D1));                 glue_charge(12);
done:
  /* 021C56 */ glue_set<16>(D0, glue_clr());                                            glue_charge(4);
  /* 021C58 */ GLUE_RTS(0);
}

// Set-up word 2 (+10): Up and Down over 0-1.
void func_021C60() {
  GLUE_ENTER();
  /* 021C60 */ glue_set<16>(D0, glue_nz<16>(D0 & 0x00FF));                              glue_charge(8);
  /* 021C64 */ GLUE_BCC_LOCAL(CC_EQ, done);
  /* 021C66 */ m68k_write16(A4 + SetupObject::last, glue_nz<16>(D0));                   glue_charge(12);
  /* 021C6A */ glue_set<16>(D1, glue_nz<16>(m68k_read16(A4 + SetupObject::word_2)));    glue_charge(12);
  /* 021C6E */ glue_btst(D0, 0);                                                        glue_charge(10);
  /* 021C72 */ GLUE_BCC_LOCAL(CC_EQ, increase);
  /* 021C74 */ glue_nz<16>(D1);                                                         glue_charge(4);
  /* 021C76 */ GLUE_BCC_LOCAL(CC_EQ, done);
  /* 021C78 */ glue_set<16>(D1, glue_sub<16>(D1, 1));                                   glue_charge(4);
  /* 021C7A */ GLUE_BRA_LOCAL(store);
increase:
  /* 021C7C */ glue_btst(D0, 1);                                                        glue_charge(10);
  /* 021C80 */ GLUE_BCC_LOCAL(CC_EQ, action);
  /* 021C82 */ glue_cmp<16>(D1, 1);                                                     glue_charge(8);
  /* 021C86 */ GLUE_BCC_LOCAL(CC_EQ, done);
  /* 021C88 */ glue_set<16>(D1, glue_add<16>(D1, 1));                                   glue_charge(4);
  /* 021C8A */ GLUE_BRA_LOCAL(store);
action:
  /* 021C8C */ glue_set<8>(D0, glue_nz<8>(D0 & 0x70));                                  glue_charge(8);
  /* 021C90 */ GLUE_BCC_LOCAL(CC_EQ, done);
  /* 021C92 */ m68k_write16(A4 + SetupObject::state, glue_nz<16>(3));                   glue_charge(16);
  /* 021C98 */ GLUE_BRA_LOCAL(done);
store:
  /* 021C9A */ m68k_write16(A4 + SetupObject::state, glue_add<16>(m68k_read16(A4 + SetupObject::state), 1)); glue_charge(16);
  /* 021C9E */ m68k_write16(A4 + SetupObject::counter, glue_nz<16>(2));                 glue_charge(16);
  /* 021CA4 */ m68k_write16(A4 + SetupObject::word_2, glue_nz<16>(D1));                 glue_charge(12);
done:
  /* 021CA8 */ glue_set<16>(D0, glue_clr());                                            glue_charge(4);
  /* 021CAA */ GLUE_RTS(0);
}

// The control layout (+12): Left and Right over 0-3.
void func_021CB2() {
  GLUE_ENTER();
  /* 021CB2 */ glue_set<16>(D0, glue_nz<16>(D0 & 0x00FF));                              glue_charge(8);
  /* 021CB6 */ GLUE_BCC_LOCAL(CC_EQ, done);
  /* 021CB8 */ m68k_write16(A4 + SetupObject::last, glue_nz<16>(D0));                   glue_charge(12);
  /* 021CBC */ glue_set<16>(D1, glue_nz<16>(m68k_read16(A4 + SetupObject::layout)));    glue_charge(12);
  /* 021CC0 */ glue_btst(D0, 2);                                                        glue_charge(10);
  /* 021CC4 */ GLUE_BCC_LOCAL(CC_EQ, increase);
  /* 021CC6 */ glue_nz<16>(D1);                                                         glue_charge(4);
  /* 021CC8 */ GLUE_BCC_LOCAL(CC_EQ, done);
  /* 021CCA */ glue_set<16>(D1, glue_sub<16>(D1, 1));                                   glue_charge(4);
  /* 021CCC */ GLUE_BRA_LOCAL(store);
increase:
  /* 021CCE */ glue_btst(D0, 3);                                                        glue_charge(10);
  /* 021CD2 */ GLUE_BCC_LOCAL(CC_EQ, action);
  /* 021CD4 */ glue_cmp<16>(D1, 3);                                                     glue_charge(8);
  /* 021CD8 */ GLUE_BCC_LOCAL(CC_EQ, done);
  /* 021CDA */ glue_set<16>(D1, glue_add<16>(D1, 1));                                   glue_charge(4);
  /* 021CDC */ GLUE_BRA_LOCAL(store);
action:
  /* 021CDE */ glue_set<8>(D0, glue_nz<8>(D0 & 0x70));                                  glue_charge(8);
  /* 021CE2 */ GLUE_BCC_LOCAL(CC_EQ, done);
  /* 021CE4 */ m68k_write16(A4 + SetupObject::state, glue_nz<16>(3));                   glue_charge(16);
  /* 021CEA */ GLUE_BRA_LOCAL(done);
store:
  /* 021CEC */ m68k_write16(A4 + SetupObject::state, glue_add<16>(m68k_read16(A4 + SetupObject::state), 1)); glue_charge(16);
  /* 021CF0 */ m68k_write16(A4 + SetupObject::counter, glue_nz<16>(2));                 glue_charge(16);
  /* 021CF6 */ m68k_write16(A4 + SetupObject::layout, glue_nz<16>(D1));                 glue_charge(12);
done:
  /* 021CFA */ glue_set<16>(D0, glue_clr());                                            glue_charge(4);
  /* 021CFC */ GLUE_RTS(0);
}
