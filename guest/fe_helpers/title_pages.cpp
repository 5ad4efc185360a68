// The title menu's page handlers on its MenuObject (A4 = $FF2554): the main
// page, the sound menu, the password menu, the sound mode (a hook site the
// game layer takes over), the music test and the sound-effect test. A
// change stores the pad byte in +20, sets the release counter +24 and moves
// the state +2 one on, to the release wait.
#include "guest/fe_helpers/menus.h"
#include "guest/boot/boot.h"
#include "guest/guest_ops.h"
#include "guest/sound/sound.h"
#include "guest/sprites/span.h"

namespace {

// The music test's command byte of number n is at $01F18E + n + 1; the
// sound-effect test's effect of number n at $01F1C4 + n + 1.
constexpr uint32_t kMusicCommands = 0x01F18E;
constexpr uint32_t kEffectNumbers = 0x01F1C4;

// MOVEM.L D0-D7/A0-A6 to -(A7) and back.
constexpr uint16_t kPushAll = 0xFFFE, kPopAll = 0x7FFF;

}  // namespace

// Main page: cursor +4 over five entries (wraps). Start on entry 4 goes to
// state 3, on entry 0 flips the players choice +18 as a step, on 1-3 names
// the next page in +22 and goes to state 5.
void func_01EF02() {
  GLUE_ENTER();
  /* 01EF02 */ glue_set<16>(D0, glue_nz<16>(D0 & 0x00FF));                   glue_charge(8);
  /* 01EF06 */ GLUE_BCC_LOCAL(CC_EQ, done);
  /* 01EF08 */ m68k_write16(A4 + 20, glue_nz<16>(D0));                       glue_charge(12);
  /* 01EF0C */ glue_set<16>(D1, glue_nz<16>(m68k_read16(A4 + 4)));           glue_charge(12);
  /* 01EF10 */ glue_btst(D0, 0);                                             glue_charge(10);
  /* 01EF14 */ GLUE_BCC_LOCAL(CC_EQ, down);
  /* 01EF16 */ glue_nz<16>(D1);                                              glue_charge(4);
  /* 01EF18 */ GLUE_BCC_LOCAL(CC_NE, up_one);
  /* 01EF1A */ glue_set<16>(D1, glue_nz<16>(4));                             glue_charge(8);
  /* 01EF1E */ GLUE_BRA_LOCAL(store);
up_one:
  /* 01EF20 */ glue_set<16>(D1, glue_sub<16>(D1, 1));                        glue_charge(4);
  /* 01EF22 */ GLUE_BRA_LOCAL(store);
down:
  /* 01EF24 */ glue_btst(D0, 1);                                             glue_charge(10);
  /* 01EF28 */ GLUE_BCC_LOCAL(CC_EQ, start);
  /* 01EF2A */ glue_cmp<16>(D1, 4);                                          glue_charge(8);
  /* 01EF2E */ GLUE_BCC_LOCAL(CC_NE, down_one);
  /* 01EF30 */ glue_set<16>(D1, glue_clr());                                 glue_charge(4);
  /* 01EF32 */ GLUE_BRA_LOCAL(store);
down_one:
  /* 01EF34 */ glue_set<16>(D1, glue_add<16>(D1, 1));                        glue_charge(4);
  /* 01EF36 */ GLUE_BRA_LOCAL(store);
start:
  /* 01EF38 */ glue_btst(D0, 7);                                             glue_charge(10);
  /* 01EF3C */ GLUE_BCC_LOCAL(CC_EQ, done);
  /* 01EF3E */ glue_cmp<16>(D1, 4);                                          glue_charge(8);
  /* 01EF42 */ GLUE_BCC_LOCAL(CC_NE, players);
  /* 01EF44 */ m68k_write16(A4 + 2, glue_nz<16>(3));                         glue_charge(16);
  /* 01EF4A */ GLUE_BRA_LOCAL(done);
players:
  /* 01EF4C */ glue_nz<16>(D1);                                              glue_charge(4);
  /* 01EF4E */ GLUE_BCC_LOCAL(CC_NE, page);
  /* 01EF50 */ m68k_write16(A4 + 18, glue_nz<16>(m68k_read16(A4 + 18) ^ 1)); glue_charge(20);
  /* 01EF56 */ GLUE_BRA_LOCAL(store);
page:
  /* 01EF58 */ m68k_write16(A4 + 22, glue_nz<16>(D1));                       glue_charge(12);
  /* 01EF5C */ m68k_write16(A4 + 2, glue_nz<16>(5));                         glue_charge(16);
  /* 01EF62 */ GLUE_BRA_LOCAL(done);
store:
  /* 01EF64 */ m68k_write16(A4 + 2, glue_add<16>(m68k_read16(A4 + 2), 1));   glue_charge(16);
  /* 01EF68 */ m68k_write16(A4 + 24, glue_nz<16>(2));                        glue_charge(16);
  /* 01EF6E */ m68k_write16(A4 + 4, glue_nz<16>(D1));                        glue_charge(12);
done:
  /* 01EF72 */ glue_set<16>(D0, glue_clr());                                 glue_charge(4);
  /* 01EF74 */ GLUE_RTS(0);
}

// Sound menu: choice +8 over three entries (wraps). Start names page
// choice + 4 in +22 and goes to state 5 with the music test number cleared;
// the third choice first stops the music and starts the race effect engine
// in the Z80 (interrupts masked, every register kept), marked in +26.
void func_01EFCE() {
  GLUE_ENTER();
  /* 01EFCE */ glue_set<16>(D0, glue_nz<16>(D0 & 0x00FF));                   glue_charge(8);
  /* 01EFD2 */ GLUE_BCC_LOCAL(CC_EQ, done);
  /* 01EFD6 */ m68k_write16(A4 + 20, glue_nz<16>(D0));                       glue_charge(12);
  /* 01EFDA */ glue_set<16>(D1, glue_nz<16>(m68k_read16(A4 + 8)));           glue_charge(12);
  /* 01EFDE */ glue_btst(D0, 0);                                             glue_charge(10);
  /* 01EFE2 */ GLUE_BCC_LOCAL(CC_EQ, down);
  /* 01EFE6 */ glue_nz<16>(D1);                                              glue_charge(4);
  /* 01EFE8 */ GLUE_BCC_LOCAL(CC_NE, up_one);
  /* 01EFEC */ glue_set<16>(D1, glue_nz<16>(2));                             glue_charge(8);
  /* 01EFF0 */ GLUE_BRA_LOCAL(store);
up_one:
  /* 01EFF2 */ glue_set<16>(D1, glue_sub<16>(D1, 1));                        glue_charge(4);
  /* 01EFF4 */ GLUE_BRA_LOCAL(store);
down:
  /* 01EFF6 */ glue_btst(D0, 1);                                             glue_charge(10);
  /* 01EFFA */ GLUE_BCC_LOCAL(CC_EQ, start);
  /* 01EFFE */ glue_cmp<16>(D1, 2);                                          glue_charge(8);
  /* 01F002 */ GLUE_BCC_LOCAL(CC_NE, down_one);
  /* 01F004 */ glue_set<16>(D1, glue_clr());                                 glue_charge(4);
  /* 01F006 */ GLUE_BRA_LOCAL(store);
down_one:
  /* 01F008 */ glue_set<16>(D1, glue_add<16>(D1, 1));                        glue_charge(4);
store:
  /* 01F00A */ m68k_write16(A4 + 2, glue_add<16>(m68k_read16(A4 + 2), 1));   glue_charge(16);
  /* 01F00E */ m68k_write16(A4 + 24, glue_nz<16>(2));                        glue_charge(16);
  /* 01F014 */ m68k_write16(A4 + 8, glue_nz<16>(D1));                        glue_charge(12);
  /* 01F018 */ GLUE_BRA_LOCAL(done);
action:
  /* 01F01A */ glue_set<8>(D0, glue_nz<8>(D0 & 0x70));                       glue_charge(8);
  /* 01F01E */ GLUE_BCC_LOCAL(CC_EQ, done);
  /* 01F020 */ m68k_write16(A4 + 2, glue_nz<16>(3));                         glue_charge(16);
  /* 01F026 */ GLUE_BRA_LOCAL(done);
start:
  /* 01F028 */ glue_btst(D0, 7);                                             glue_charge(10);
  /* 01F02C */ GLUE_BCC_LOCAL(CC_EQ, action);
  /* 01F02E */ glue_set<16>(D1, glue_add<16>(D1, 4));                        glue_charge(4);
  /* 01F030 */ glue_cmp<16>(D1, 6);                                          glue_charge(8);
  /* 01F034 */ GLUE_BCC_LOCAL(CC_NE, next_page);
  /* 01F036 */ GLUE_JSR_L(01F036, 024D04);
  /* 01F03C */ A7 -= 2; m68k_write16(A7, g_cpu.SR);                          glue_charge(14);
  /* 01F03E */ g_cpu.SR = 0x2700;                                            glue_charge(16);
  /* 01F042 */ A7 = glue_movem_predec(kPushAll, A7, 1);                      glue_charge(128);
  /* 01F046 */ GLUE_JSR_L(01F046, 0253EE);
  /* 01F04C */ A7 = glue_movem_load(kPopAll, A7, 1);                         glue_charge(132);
  /* 01F050 */ m68k_write16(A4 + 26, glue_nz<16>(1));                        glue_charge(16);
  /* 01F056 */ g_cpu.SR = uint16_t(m68k_read16(A7)); A7 += 2;                glue_charge(16);
next_page:
  /* 01F058 */ m68k_write16(A4 + 22, glue_nz<16>(D1));                       glue_charge(12);
  /* 01F05C */ m68k_write16(A4 + 2, glue_nz<16>(5));                         glue_charge(16);
  /* 01F062 */ m68k_read16(A4 + 14); m68k_write16(A4 + 14, glue_clr());      glue_charge(16);
done:
  /* 01F066 */ glue_set<16>(D0, glue_clr());                                 glue_charge(4);
  /* 01F068 */ GLUE_RTS(0);
}

// Password menu: choice +10 toggles between 0 and 1 on Up and Down; Start
// answers -(choice + 1), the loop's request for one of the password scenes,
// with only +20 written.
void func_01F06A() {
  GLUE_ENTER();
  /* 01F06A */ glue_set<16>(D0, glue_nz<16>(D0 & 0x00FF));                   glue_charge(8);
  /* 01F06E */ GLUE_BCC_LOCAL(CC_EQ, done);
  /* 01F070 */ m68k_write16(A4 + 20, glue_nz<16>(D0));                       glue_charge(12);
  /* 01F074 */ glue_set<16>(D1, glue_nz<16>(m68k_read16(A4 + 10)));          glue_charge(12);
  /* 01F078 */ glue_btst(D0, 0);                                             glue_charge(10);
  /* 01F07C */ GLUE_BCC_LOCAL(CC_EQ, down);
  /* 01F07E */ glue_nz<16>(D1);                                              glue_charge(4);
  /* 01F080 */ GLUE_BCC_LOCAL(CC_NE, up_one);
  /* 01F082 */ glue_set<16>(D1, glue_nz<16>(1));                             glue_charge(8);
  /* 01F086 */ GLUE_BRA_LOCAL(store);
up_one:
  /* 01F088 */ glue_set<16>(D1, glue_sub<16>(D1, 1));                        glue_charge(4);
  /* 01F08A */ GLUE_BRA_LOCAL(store);
down:
  /* 01F08C */ glue_btst(D0, 1);                                             glue_charge(10);
  /* 01F090 */ GLUE_BCC_LOCAL(CC_EQ, start);
  /* 01F092 */ glue_cmp<16>(D1, 1);                                          glue_charge(8);
  /* 01F096 */ GLUE_BCC_LOCAL(CC_NE, down_one);
  /* 01F098 */ glue_set<16>(D1, glue_clr());                                 glue_charge(4);
  /* 01F09A */ GLUE_BRA_LOCAL(store);
down_one:
  /* 01F09C */ glue_set<16>(D1, glue_add<16>(D1, 1));                        glue_charge(4);
  /* 01F09E */ GLUE_BRA_LOCAL(store);
start:
  /* 01F0A0 */ glue_btst(D0, 7);                                             glue_charge(10);
  /* 01F0A4 */ GLUE_BCC_LOCAL(CC_EQ, action);
  {
    const SpriteSpan s = span_begin(3, 12);
    /* 01F0A6 */ glue_set<16>(D0, glue_nz<16>(D1));                          span_step(s, 4);
    /* 01F0A8 */ glue_set<16>(D0, glue_add<16>(D0, 1));                      span_step(s, 4);
    /* 01F0AA */ glue_set<16>(D0, glue_neg<16>(D0));                         span_step(s, 4);
    span_end(s);
  }
  /* 01F0AC */ GLUE_RTS(0);
action:
  /* 01F0AE */ glue_set<8>(D0, glue_nz<8>(D0 & 0x70));                       glue_charge(8);
  /* 01F0B2 */ GLUE_BCC_LOCAL(CC_EQ, done);
  /* 01F0B4 */ m68k_write16(A4 + 2, glue_nz<16>(3));                         glue_charge(16);
  /* 01F0BA */ GLUE_BRA_LOCAL(done);
store:
  /* 01F0BC */ m68k_write16(A4 + 2, glue_add<16>(m68k_read16(A4 + 2), 1));   glue_charge(16);
  /* 01F0C0 */ m68k_write16(A4 + 24, glue_nz<16>(2));                        glue_charge(16);
  /* 01F0C6 */ m68k_write16(A4 + 10, glue_nz<16>(D1));                       glue_charge(12);
done:
  /* 01F0CA */ glue_set<16>(D0, glue_clr());                                 glue_charge(4);
  /* 01F0CC */ GLUE_RTS(0);
}

// Sound mode +12: 0 sound effects, 1 music, without wrapping. The game
// layer's hook answers for work-RAM objects with its three-way choice.
void func_01F0D4() {
  GLUE_ENTER();
  /* 01F0D4 */ GLUE_HOOK(01F0D4);
  /* 01F0D4 */ glue_set<16>(D0, glue_nz<16>(D0 & 0x00FF));                   glue_charge(8);
  /* 01F0D8 */ GLUE_BCC_LOCAL(CC_EQ, done);
  /* 01F0DA */ m68k_write16(A4 + 20, glue_nz<16>(D0));                       glue_charge(12);
  /* 01F0DE */ glue_set<16>(D1, glue_nz<16>(m68k_read16(A4 + 12)));          glue_charge(12);
  /* 01F0E2 */ glue_btst(D0, 0);                                             glue_charge(10);
  /* 01F0E6 */ GLUE_BCC_LOCAL(CC_EQ, down);
  /* 01F0E8 */ glue_nz<16>(D1);                                              glue_charge(4);
  /* 01F0EA */ GLUE_BCC_LOCAL(CC_EQ, done);
  /* 01F0EC */ glue_set<16>(D1, glue_sub<16>(D1, 1));                        glue_charge(4);
  /* 01F0EE */ GLUE_BRA_LOCAL(store);
down:
  /* 01F0F0 */ glue_btst(D0, 1);                                             glue_charge(10);
  /* 01F0F4 */ GLUE_BCC_LOCAL(CC_EQ, action);
  /* 01F0F6 */ glue_cmp<16>(D1, 1);                                          glue_charge(8);
  /* 01F0FA */ GLUE_BCC_LOCAL(CC_EQ, done);
  /* 01F0FC */ glue_set<16>(D1, glue_add<16>(D1, 1));                        glue_charge(4);
  /* 01F0FE */ GLUE_BRA_LOCAL(store);
action:
  /* 01F100 */ glue_set<8>(D0, glue_nz<8>(D0 & 0x70));                       glue_charge(8);
  /* 01F104 */ GLUE_BCC_LOCAL(CC_EQ, done);
  /* 01F106 */ m68k_write16(A4 + 2, glue_nz<16>(3));                         glue_charge(16);
  /* 01F10C */ GLUE_BRA_LOCAL(done);
store:
  /* 01F10E */ m68k_write16(A4 + 2, glue_add<16>(m68k_read16(A4 + 2), 1));   glue_charge(16);
  /* 01F112 */ m68k_write16(A4 + 24, glue_nz<16>(2));                        glue_charge(16);
  /* 01F118 */ m68k_write16(A4 + 12, glue_nz<16>(D1));                       glue_charge(12);
done:
  /* 01F11C */ glue_set<16>(D0, glue_clr());                                 glue_charge(4);
  /* 01F11E */ GLUE_RTS(0);
}

// Music test: number +14, 0..3 without wrapping (Up raises it). Each change
// sends the number's command byte through the mailbox with interrupts
// masked, unless the mailbox's compare byte already holds it.
void func_01F126() {
  GLUE_ENTER();
  /* 01F126 */ glue_set<16>(D0, glue_nz<16>(D0 & 0x00FF));                   glue_charge(8);
  /* 01F12A */ GLUE_BCC_LOCAL(CC_EQ, done);
  /* 01F12E */ m68k_write16(A4 + 20, glue_nz<16>(D0));                       glue_charge(12);
  /* 01F132 */ glue_set<16>(D1, glue_nz<16>(m68k_read16(A4 + 14)));          glue_charge(12);
  /* 01F136 */ glue_btst(D0, 0);                                             glue_charge(10);
  /* 01F13A */ GLUE_BCC_LOCAL(CC_EQ, down);
  /* 01F13E */ glue_cmp<16>(D1, 3);                                          glue_charge(8);
  /* 01F142 */ GLUE_BCC_LOCAL(CC_EQ, done);
  /* 01F144 */ glue_set<16>(D1, glue_add<16>(D1, 1));                        glue_charge(4);
  /* 01F146 */ GLUE_BRA_LOCAL(send);
down:
  /* 01F148 */ glue_btst(D0, 1);                                             glue_charge(10);
  /* 01F14C */ GLUE_BCC_LOCAL(CC_EQ, action);
  /* 01F150 */ glue_nz<16>(D1);                                              glue_charge(4);
  /* 01F152 */ GLUE_BCC_LOCAL(CC_EQ, done);
  /* 01F154 */ glue_set<16>(D1, glue_sub<16>(D1, 1));                        glue_charge(4);
send:
  /* 01F156 */ A7 -= 2; m68k_write16(A7, glue_nz<16>(D0));                  glue_charge(8);
  /* 01F158 */ glue_set<16>(D2, glue_nz<16>(D1));                            glue_charge(4);
  /* 01F15A */ glue_set<16>(D2, glue_add<16>(D2, 1));                        glue_charge(4);
  /* 01F15C */ glue_set<8>(D2, glue_nz<8>(m68k_read8(kMusicCommands + glue_sext16(D2)))); glue_charge(14);
  /* 01F160 */ A7 -= 2; m68k_write16(A7, g_cpu.SR);                          glue_charge(14);
  /* 01F162 */ g_cpu.SR = 0x2700;                                            glue_charge(16);
  /* 01F166 */ GLUE_JSR_L(01F166, 024D22);
  /* 01F16C */ glue_cmp<8>(D0, D2);                                          glue_charge(4);
  /* 01F16E */ GLUE_BCC_LOCAL(CC_EQ, sent);
  /* 01F170 */ glue_set<8>(D0, glue_nz<8>(D2));                              glue_charge(4);
  /* 01F172 */ GLUE_JSR_L(01F172, 024CD4);
sent:
  /* 01F178 */ g_cpu.SR = uint16_t(m68k_read16(A7)); A7 += 2;                glue_charge(16);
  /* 01F17A */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A7))); A7 += 2;     glue_charge(8);
  /* 01F17C */ m68k_write16(A4 + 2, glue_add<16>(m68k_read16(A4 + 2), 1));   glue_charge(16);
  /* 01F180 */ m68k_write16(A4 + 24, glue_nz<16>(2));                        glue_charge(16);
  /* 01F186 */ m68k_write16(A4 + 14, glue_nz<16>(D1));                       glue_charge(12);
done:
  /* 01F18A */ glue_set<16>(D0, glue_clr());                                 glue_charge(4);
  /* 01F18C */ GLUE_RTS(0);
action:
  /* 01F194 */ glue_set<8>(D0, glue_nz<8>(D0 & 0x70));                       glue_charge(8);
  /* 01F198 */ GLUE_BCC_LOCAL(CC_EQ, done);
  /* 01F19A */ m68k_write16(A4 + 2, glue_nz<16>(3));                         glue_charge(16);
  /* 01F1A0 */ GLUE_BRA_LOCAL(done);
}

// Sound-effect test: number +16, 0..12 without wrapping (Up raises it).
// Start plays the table's effect for the number (counter 18). Any other
// button restarts the music driver through the boot handler pair: the
// branch after the store of 2 tests that store, so Left and Right act like
// A, B and C. Both handler longs are saved around the restart and put back
// before SR.
void func_01F1A4() {
  GLUE_ENTER();
  /* 01F1A4 */ glue_set<16>(D0, glue_nz<16>(D0 & 0x00FF));                   glue_charge(8);
  /* 01F1A8 */ GLUE_BCC_LOCAL(CC_EQ, done);
  /* 01F1AC */ m68k_write16(A4 + 20, glue_nz<16>(D0));                       glue_charge(12);
  /* 01F1B0 */ glue_set<16>(D1, glue_nz<16>(m68k_read16(A4 + 16)));          glue_charge(12);
  /* 01F1B4 */ glue_btst(D0, 0);                                             glue_charge(10);
  /* 01F1B8 */ GLUE_BCC_LOCAL(CC_EQ, down);
  /* 01F1BA */ glue_cmp<16>(D1, 12);                                         glue_charge(8);
  /* 01F1BE */ GLUE_BCC_LOCAL(CC_NE, up_one);
  /* 01F1C0 */ GLUE_BRA_LOCAL(done);
up_one:
  /* 01F1D2 */ glue_set<16>(D1, glue_add<16>(D1, 1));                        glue_charge(4);
  /* 01F1D4 */ GLUE_BRA_LOCAL(store);
down:
  /* 01F1D6 */ glue_btst(D0, 1);                                             glue_charge(10);
  /* 01F1DA */ GLUE_BCC_LOCAL(CC_EQ, start);
  /* 01F1DC */ glue_set<16>(D1, glue_sub<16>(D1, 1));                        glue_charge(4);
  /* 01F1DE */ GLUE_BCC_LOCAL(CC_CS, done);
store:
  /* 01F1E0 */ m68k_write16(A4 + 16, glue_nz<16>(D1));                       glue_charge(12);
  /* 01F1E4 */ m68k_write16(A4 + 24, glue_nz<16>(2));                        glue_charge(16);
  /* 01F1EA */ m68k_write16(A4 + 2, glue_add<16>(m68k_read16(A4 + 2), 1));   glue_charge(16);
  /* 01F1EE */ GLUE_BRA_LOCAL(done);
start:
  /* 01F1F0 */ glue_nz<8>(D0);                                               glue_charge(4);
  /* 01F1F2 */ GLUE_BCC_LOCAL(CC_PL, other);
  /* 01F1F4 */ glue_set<16>(D0, glue_nz<16>(D1));                            glue_charge(4);
  /* 01F1F6 */ glue_set<16>(D0, glue_add<16>(D0, 1));                        glue_charge(4);
  /* 01F1F8 */ glue_set<8>(D0, glue_nz<8>(m68k_read8(kEffectNumbers + glue_sext16(D0)))); glue_charge(14);
  /* 01F1FC */ GLUE_JSR_L(01F1FC, 024DF0);
  /* 01F202 */ m68k_write16(A4 + 24, glue_nz<16>(18));                       glue_charge(16);
  /* 01F208 */ m68k_write16(A4 + 2, glue_add<16>(m68k_read16(A4 + 2), 1));   glue_charge(16);
  /* 01F20C */ GLUE_BRA_LOCAL(done);
other:
  /* 01F210 */ glue_set<16>(D0, glue_nz<16>(D0 & 0x0070));                   glue_charge(8);
  /* 01F214 */ m68k_write16(A4 + 24, glue_nz<16>(2));                        glue_charge(16);
  /* 01F21A */ GLUE_BCC_LOCAL(CC_EQ, done);
  /* 01F21C */ m68k_write16(A4 + 2, glue_nz<16>(3));                         glue_charge(16);
  /* 01F222 */ A7 -= 2; m68k_write16(A7, g_cpu.SR);                          glue_charge(14);
  /* 01F224 */ A7 = glue_movem_predec(kPushAll, A7, 1);                      glue_charge(128);
  /* 01F228 */ g_cpu.SR = 0x2700;                                            glue_charge(16);
  /* 01F22C */ A7 -= 4; m68k_write32(A7, glue_nz<32>(m68k_read32(gram::vint_target))); glue_charge(28);
  /* 01F232 */ A7 -= 4; m68k_write32(A7, glue_nz<32>(m68k_read32(gram::hint_target))); glue_charge(28);
  /* 01F238 */ m68k_read16(A4 + 26); m68k_write16(A4 + 26, glue_clr());      glue_charge(16);
  /* 01F23C */ GLUE_JSR_L(01F23C, 00204C);
  /* 01F242 */ m68k_write32(gram::hint_target, glue_nz<32>(m68k_read32(A7))); A7 += 4; glue_charge(28);
  /* 01F248 */ m68k_write32(gram::vint_target, glue_nz<32>(m68k_read32(A7))); A7 += 4; glue_charge(28);
  /* 01F24E */ A7 = glue_movem_load(kPopAll, A7, 1);                         glue_charge(132);
  /* 01F252 */ g_cpu.SR = uint16_t(m68k_read16(A7)); A7 += 2;                glue_charge(16);
done:
  /* 01F254 */ glue_set<16>(D0, glue_clr());                                 glue_charge(4);
  /* 01F256 */ GLUE_RTS(0);
}
