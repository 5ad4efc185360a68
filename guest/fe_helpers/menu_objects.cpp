// Menu-object handlers shared by the scenes: the result stubs, the page and
// state switches, the release wait of each object kind and the steppers of
// the title option, the stored-password group and the entry object's error
// mark. Each is entered by its scene's dispatcher with D0.w = the pad byte
// and A4 = the object, and returns its result in D0.w.
//
// Release wait: a frame whose pad byte differs from the last-buttons word
// counts the counter down; at 0 the index steps back by one. A frame equal to
// the stored byte neither counts nor resets; a counter of 0 at entry wraps
// and waits 65,536 differing frames.
#include "guest/fe_helpers/menus.h"
#include "guest/guest_ops.h"
#include "guest/sound/sound.h"

// ---------------------------------------------------------------- result stubs

void func_01EE34() {
  GLUE_ENTER();
  /* 01EE34 */ glue_set<16>(D0, glue_nz<16>(1));                             glue_charge(8);
  /* 01EE38 */ GLUE_RTS(0);
}

void func_020452() {
  GLUE_ENTER();
  /* 020452 */ glue_set<16>(D0, glue_nz<16>(1));                             glue_charge(8);
  /* 020456 */ GLUE_RTS(0);
}

void func_021E68() {
  GLUE_ENTER();
  /* 021E68 */ glue_set<16>(D0, glue_nz<16>(1));                             glue_charge(8);
  /* 021E6C */ GLUE_RTS(0);
}

void func_02464A() {
  GLUE_ENTER();
  /* 02464A */ glue_set<16>(D0, glue_nz<16>(1));                             glue_charge(8);
  /* 02464E */ GLUE_RTS(0);
}

// -1 in the low word; the upper half of D0 stays.
void func_024650() {
  GLUE_ENTER();
  /* 024650 */ glue_set<16>(D0, glue_nz<16>(0xFFFF));                        glue_charge(8);
  /* 024654 */ GLUE_RTS(0);
}

// State 3, then the zero result below (also the name-entry handler's exit).
void func_021C04() {
  GLUE_ENTER();
  /* 021C04 */ m68k_write16(A4 + 2, glue_nz<16>(3));                         glue_charge(16);
  GLUE_FALL(021C0A);
}

void func_021C0A() {
  GLUE_ENTER();
  /* 021C0A */ glue_set<16>(D0, glue_clr());                                 glue_charge(4);
  /* 021C0C */ GLUE_RTS(0);
}

// ---------------------------------------------------------------- page and state switches

// Page 0, state 4.
void func_01EE3A() {
  GLUE_ENTER();
  /* 01EE3A */ m68k_read16(A4); m68k_write16(A4, glue_clr());                glue_charge(12);
  /* 01EE3C */ m68k_write16(A4 + 2, glue_nz<16>(4));                         glue_charge(16);
  /* 01EE42 */ glue_set<16>(D0, glue_clr());                                 glue_charge(4);
  /* 01EE44 */ GLUE_RTS(0);
}

// The set-up screen's row of the same switch: a jump into the title menu's.
void func_021A4A() {
  GLUE_ENTER();
  /* 021A4A */ GLUE_JMP_L(01EE3A);
}

// Music command 1, then back to page 2.
void func_01EE46() {
  GLUE_ENTER();
  /* 01EE46 */ GLUE_JSR_L(01EE46, 0251D8);
  GLUE_FALL(01EE4C);
}

// Page 2, state 0.
void func_01EE4C() {
  GLUE_ENTER();
  /* 01EE4C */ m68k_write16(A4, glue_nz<16>(2));                             glue_charge(12);
  /* 01EE50 */ m68k_read16(A4 + 2); m68k_write16(A4 + 2, glue_clr());        glue_charge(16);
  /* 01EE54 */ glue_set<16>(D0, glue_clr());                                 glue_charge(4);
  /* 01EE56 */ GLUE_RTS(0);
}

// The page chosen in +22, state 0.
void func_01EE58() {
  GLUE_ENTER();
  /* 01EE58 */ m68k_write16(A4, glue_nz<16>(m68k_read16(A4 + 22)));          glue_charge(16);
  /* 01EE5C */ m68k_read16(A4 + 2); m68k_write16(A4 + 2, glue_clr());        glue_charge(16);
  /* 01EE60 */ glue_set<16>(D0, glue_clr());                                 glue_charge(4);
  /* 01EE62 */ GLUE_RTS(0);
}

// The set-up object's page chosen in +36, state 0.
void func_021A56() {
  GLUE_ENTER();
  /* 021A56 */ m68k_write16(A4, glue_nz<16>(m68k_read16(A4 + 36)));          glue_charge(16);
  /* 021A5A */ m68k_read16(A4 + 2); m68k_write16(A4 + 2, glue_clr());        glue_charge(16);
  /* 021A5E */ glue_set<16>(D0, glue_clr());                                 glue_charge(4);
  /* 021A60 */ GLUE_RTS(0);
}

// Next state.
void func_01EE64() {
  GLUE_ENTER();
  /* 01EE64 */ m68k_write16(A4 + 2, glue_add<16>(m68k_read16(A4 + 2), 1));   glue_charge(16);
  /* 01EE68 */ glue_set<16>(D0, glue_clr());                                 glue_charge(4);
  /* 01EE6A */ GLUE_RTS(0);
}

// ---------------------------------------------------------------- release waits

void func_01EEEA() {
  GLUE_ENTER();
  /* 01EEEA */ glue_set<16>(D0, glue_nz<16>(D0 & 0x00FF));                   glue_charge(8);
  /* 01EEEE */ glue_cmp<16>(D0, m68k_read16(A4 + 20));                       glue_charge(12);
  /* 01EEF2 */ GLUE_BCC_LOCAL(CC_EQ, done);
  /* 01EEF4 */ m68k_write16(A4 + 24, glue_sub<16>(m68k_read16(A4 + 24), 1)); glue_charge(16);
  /* 01EEF8 */ GLUE_BCC_LOCAL(CC_NE, done);
  /* 01EEFA */ m68k_write16(A4 + 2, glue_sub<16>(m68k_read16(A4 + 2), 1));   glue_charge(16);
done:
  /* 01EEFE */ glue_set<16>(D0, glue_clr());                                 glue_charge(4);
  /* 01EF00 */ GLUE_RTS(0);
}

void func_021D04() {
  GLUE_ENTER();
  /* 021D04 */ glue_set<16>(D0, glue_nz<16>(D0 & 0x00FF));                   glue_charge(8);
  /* 021D08 */ glue_cmp<16>(D0, m68k_read16(A4 + 28));                       glue_charge(12);
  /* 021D0C */ GLUE_BCC_LOCAL(CC_EQ, done);
  /* 021D0E */ m68k_write16(A4 + 38, glue_sub<16>(m68k_read16(A4 + 38), 1)); glue_charge(16);
  /* 021D12 */ GLUE_BCC_LOCAL(CC_NE, done);
  /* 021D14 */ m68k_write16(A4 + 2, glue_sub<16>(m68k_read16(A4 + 2), 1));   glue_charge(16);
done:
  /* 021D18 */ glue_set<16>(D0, glue_clr());                                 glue_charge(4);
  /* 021D1A */ GLUE_RTS(0);
}

void func_020378() {
  GLUE_ENTER();
  /* 020378 */ glue_set<16>(D0, glue_nz<16>(D0 & 0x00FF));                   glue_charge(8);
  /* 02037C */ glue_cmp<16>(D0, m68k_read16(A4 + 2));                        glue_charge(12);
  /* 020380 */ GLUE_BCC_LOCAL(CC_EQ, done);
  /* 020382 */ m68k_write16(A4 + 4, glue_sub<16>(m68k_read16(A4 + 4), 1));   glue_charge(16);
  /* 020386 */ GLUE_BCC_LOCAL(CC_NE, done);
  /* 020388 */ m68k_write16(A4, glue_sub<16>(m68k_read16(A4), 1));           glue_charge(12);
done:
  /* 02038A */ glue_set<16>(D0, glue_clr());                                 glue_charge(4);
  /* 02038C */ GLUE_RTS(0);
}

void func_0240B0() {
  GLUE_ENTER();
  /* 0240B0 */ glue_set<16>(D0, glue_nz<16>(D0 & 0x00FF));                   glue_charge(8);
  /* 0240B4 */ glue_cmp<16>(D0, m68k_read16(A4 + 14));                       glue_charge(12);
  /* 0240B8 */ GLUE_BCC_LOCAL(CC_EQ, done);
  /* 0240BA */ m68k_write16(A4 + 16, glue_sub<16>(m68k_read16(A4 + 16), 1)); glue_charge(16);
  /* 0240BE */ GLUE_BCC_LOCAL(CC_NE, done);
  /* 0240C0 */ m68k_write16(A4 + 12, glue_sub<16>(m68k_read16(A4 + 12), 1)); glue_charge(16);
done:
  /* 0240C4 */ glue_set<16>(D0, glue_clr());                                 glue_charge(4);
  /* 0240C6 */ GLUE_RTS(0);
}

void func_02483A() {
  GLUE_ENTER();
  /* 02483A */ glue_set<16>(D0, glue_nz<16>(D0 & 0x00FF));                   glue_charge(8);
  /* 02483E */ glue_cmp<16>(D0, m68k_read16(A4 + 4));                        glue_charge(12);
  /* 024842 */ GLUE_BCC_LOCAL(CC_EQ, done);
  /* 024844 */ m68k_write16(A4 + 10, glue_sub<16>(m68k_read16(A4 + 10), 1)); glue_charge(16);
  /* 024848 */ GLUE_BCC_LOCAL(CC_NE, done);
  /* 02484A */ m68k_write16(A4, glue_sub<16>(m68k_read16(A4), 1));           glue_charge(12);
done:
  /* 02484C */ glue_set<16>(D0, glue_clr());                                 glue_charge(4);
  /* 02484E */ GLUE_RTS(0);
}

// ---------------------------------------------------------------- steppers

// Title option +6, 0..2 without wrapping; A, B or C: state 3.
void func_01EF7C() {
  GLUE_ENTER();
  /* 01EF7C */ glue_set<16>(D0, glue_nz<16>(D0 & 0x00FF));                   glue_charge(8);
  /* 01EF80 */ GLUE_BCC_LOCAL(CC_EQ, done);
  /* 01EF82 */ m68k_write16(A4 + 20, glue_nz<16>(D0));                       glue_charge(12);
  /* 01EF86 */ glue_set<16>(D1, glue_nz<16>(m68k_read16(A4 + 6)));           glue_charge(12);
  /* 01EF8A */ glue_btst(D0, 0);                                             glue_charge(10);
  /* 01EF8E */ GLUE_BCC_LOCAL(CC_EQ, down);
  /* 01EF90 */ glue_nz<16>(D1);                                              glue_charge(4);
  /* 01EF92 */ GLUE_BCC_LOCAL(CC_EQ, done);
  /* 01EF94 */ glue_set<16>(D1, glue_sub<16>(D1, 1));                        glue_charge(4);
  /* 01EF96 */ GLUE_BRA_LOCAL(store);
down:
  /* 01EF98 */ glue_btst(D0, 1);                                             glue_charge(10);
  /* 01EF9C */ GLUE_BCC_LOCAL(CC_EQ, action);
  /* 01EF9E */ glue_cmp<16>(D1, 2);                                          glue_charge(8);
  /* 01EFA2 */ GLUE_BCC_LOCAL(CC_EQ, done);
  /* 01EFA4 */ glue_set<16>(D1, glue_add<16>(D1, 1));                        glue_charge(4);
  /* 01EFA6 */ GLUE_BRA_LOCAL(store);
action:
  /* 01EFA8 */ glue_set<8>(D0, glue_nz<8>(D0 & 0x70));                       glue_charge(8);
  /* 01EFAC */ GLUE_BCC_LOCAL(CC_EQ, done);
  /* 01EFAE */ m68k_write16(A4 + 2, glue_nz<16>(3));                         glue_charge(16);
  /* 01EFB4 */ GLUE_BRA_LOCAL(done);
store:
  /* 01EFB6 */ m68k_write16(A4 + 2, glue_add<16>(m68k_read16(A4 + 2), 1));   glue_charge(16);
  /* 01EFBA */ m68k_write16(A4 + 24, glue_nz<16>(2));                        glue_charge(16);
  /* 01EFC0 */ m68k_write16(A4 + 6, glue_nz<16>(D1));                        glue_charge(12);
done:
  /* 01EFC4 */ glue_set<16>(D0, glue_clr());                                 glue_charge(4);
  /* 01EFC6 */ GLUE_RTS(0);
}

// Selected track group +8, 0..15 without wrapping; Start answers -1, A, B or
// C answers 1, both without a write but +14.
void func_0240C8() {
  GLUE_ENTER();
  /* 0240C8 */ glue_set<16>(D0, glue_nz<16>(D0 & 0x00FF));                   glue_charge(8);
  /* 0240CC */ GLUE_BCC_LOCAL(CC_EQ, done);
  /* 0240CE */ m68k_write16(A4 + 14, glue_nz<16>(D0));                       glue_charge(12);
  /* 0240D2 */ glue_set<16>(D1, glue_nz<16>(m68k_read16(A4 + 8)));           glue_charge(12);
  /* 0240D6 */ glue_btst(D0, 0);                                             glue_charge(10);
  /* 0240DA */ GLUE_BCC_LOCAL(CC_EQ, down);
  /* 0240DC */ glue_nz<16>(D1);                                              glue_charge(4);
  /* 0240DE */ GLUE_BCC_LOCAL(CC_EQ, done);
  /* 0240E0 */ glue_set<16>(D1, glue_sub<16>(D1, 1));                        glue_charge(4);
  /* 0240E2 */ GLUE_BRA_LOCAL(store);
down:
  /* 0240E4 */ glue_btst(D0, 1);                                             glue_charge(10);
  /* 0240E8 */ GLUE_BCC_LOCAL(CC_EQ, start);
  /* 0240EA */ glue_cmp<16>(D1, 15);                                         glue_charge(8);
  /* 0240EE */ GLUE_BCC_LOCAL(CC_EQ, done);
  /* 0240F0 */ glue_set<16>(D1, glue_add<16>(D1, 1));                        glue_charge(4);
  /* 0240F2 */ GLUE_BRA_LOCAL(store);
start:
  /* 0240F4 */ glue_btst(D0, 7);                                             glue_charge(10);
  /* 0240F8 */ GLUE_BCC_LOCAL(CC_EQ, action);
  /* 0240FA */ glue_set<16>(D0, glue_nz<16>(0xFFFF));                        glue_charge(8);
  /* 0240FE */ GLUE_RTS(0);
action:
  /* 024100 */ glue_set<8>(D0, glue_nz<8>(D0 & 0x70));                       glue_charge(8);
  /* 024104 */ GLUE_BCC_LOCAL(CC_EQ, done);
  /* 024106 */ glue_set<16>(D0, glue_nz<16>(1));                             glue_charge(8);
  /* 02410A */ GLUE_RTS(0);
store:
  /* 02410C */ m68k_write16(A4 + 12, glue_add<16>(m68k_read16(A4 + 12), 1)); glue_charge(16);
  /* 024110 */ m68k_write16(A4 + 16, glue_nz<16>(2));                        glue_charge(16);
  /* 024116 */ m68k_write16(A4 + 8, glue_nz<16>(D1));                        glue_charge(12);
done:
  /* 02411A */ glue_set<16>(D0, glue_clr());                                 glue_charge(4);
  /* 02411C */ GLUE_RTS(0);
}

// The entry object's answer to the error mark: Start goes to state 4; A, B
// or C clears the mark (byte +12), sets the counter to 1 and state 1.
// Directions are ignored.
void func_024656() {
  GLUE_ENTER();
  /* 024656 */ glue_set<16>(D0, glue_nz<16>(D0 & 0x00FF));                   glue_charge(8);
  /* 02465A */ GLUE_BCC_LOCAL(CC_EQ, done);
  /* 02465C */ m68k_write16(A4 + 4, glue_nz<16>(D0));                        glue_charge(12);
  /* 024660 */ glue_btst(D0, 7);                                             glue_charge(10);
  /* 024664 */ GLUE_BCC_LOCAL(CC_EQ, action);
  /* 024666 */ m68k_write16(A4, glue_nz<16>(4));                             glue_charge(12);
  /* 02466A */ GLUE_BRA_LOCAL(done);
action:
  /* 02466C */ glue_set<8>(D0, glue_nz<8>(D0 & 0x70));                       glue_charge(8);
  /* 024670 */ GLUE_BCC_LOCAL(CC_EQ, done);
  /* 024672 */ m68k_read8(A4 + 12); m68k_write8(A4 + 12, glue_clr());        glue_charge(16);
  /* 024676 */ m68k_write16(A4 + 10, glue_nz<16>(1));                        glue_charge(16);
  /* 02467C */ m68k_write16(A4, glue_nz<16>(1));                             glue_charge(12);
done:
  /* 024680 */ glue_set<16>(D0, glue_clr());                                 glue_charge(4);
  /* 024682 */ GLUE_RTS(0);
}
