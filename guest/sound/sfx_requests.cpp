// Sound-effect requests: the two gates (effects mode, no demonstration, no
// pause; the second also waits for the hold counter that the first sets) and
// the effect dispatcher, which calls the routine an entry of the ROM effect
// table names, once or (byte +6 = 0) twice, with D0-D3 from the entry and
// A4 on the PSG record, keeping the caller's D1-D7 and A0-A4.
#include "guest/guest_ops.h"
#include "guest/routines.h"
#include "guest/sound/sound.h"

namespace {

constexpr uint32_t kEffectTable = 0x024E46;  // 8 bytes per effect 1-255: routine, D0, D1, D2, D3
constexpr uint16_t kSaveD1A4 = 0x7FF8, kLoadD1A4 = 0x1FFE;      // MOVEM.L D1-D7/A0-A4
constexpr uint16_t kSaveTwice = 0xC088, kLoadTwice = 0x1103;    // MOVEM.L D0-D1/A0/A4

}  // namespace

// Gate 1: nothing while the player's status word is set.
void func_025114() {
  GLUE_ENTER();
  /* 025114 */ glue_nz<16>(m68k_read16(A4 + 26));                           glue_charge(12);
  /* 025118 */ GLUE_BCC(CC_EQ, 02511C);
  /* 02511A */ GLUE_RTS(0);
}

// Gate 1 behind the status test: an effect sent here holds gate 2 for 10 frames.
void func_02511C() {
  GLUE_ENTER();
  /* 02511C */ GLUE_HOOK(02511C);
  /* 02511C */ glue_nz<16>(m68k_read16(A3V(sound_mode)));                   glue_charge(12);
  /* 025120 */ GLUE_HOOK(025120);
  /* 025120 */ GLUE_BCC_LOCAL(CC_NE, done);
  /* 025122 */ glue_nz<16>(m68k_read16(A3V(demo_flag)));                    glue_charge(12);
  /* 025126 */ GLUE_BCC_LOCAL(CC_NE, done);
  /* 025128 */ glue_nz<16>(m68k_read16(A3V(pause_flag)));                   glue_charge(12);
  /* 02512C */ GLUE_BCC_LOCAL(CC_NE, done);
  /* 02512E */ glue_nz<8>(D0);                                               glue_charge(4);
  /* 025130 */ GLUE_BCC_LOCAL(CC_EQ, done);
  /* 025132 */ m68k_write16(A3V(sfx_hold_counter), glue_nz<16>(10));        glue_charge(16);
  /* 025138 */ GLUE_BRA(024D36);
done:
  /* 02513C */ GLUE_RTS(0);
}

// Gate 2: as gate 1, and nothing while the hold counter or the status word is set.
void func_0250E2() {
  GLUE_ENTER();
  /* 0250E2 */ GLUE_HOOK(0250E2);
  /* 0250E2 */ glue_nz<16>(m68k_read16(A3V(sound_mode)));                   glue_charge(12);
  /* 0250E6 */ GLUE_HOOK(0250E6);
  /* 0250E6 */ GLUE_BCC_LOCAL(CC_NE, done);
  /* 0250E8 */ glue_nz<16>(m68k_read16(A3V(demo_flag)));                    glue_charge(12);
  /* 0250EC */ GLUE_BCC_LOCAL(CC_NE, done);
  /* 0250EE */ glue_nz<16>(m68k_read16(A3V(pause_flag)));                   glue_charge(12);
  /* 0250F2 */ GLUE_BCC_LOCAL(CC_NE, done);
  /* 0250F4 */ glue_nz<16>(m68k_read16(A3V(sfx_hold_counter)));             glue_charge(12);
  /* 0250F8 */ GLUE_BCC_LOCAL(CC_NE, done);
  /* 0250FA */ glue_nz<16>(m68k_read16(A4 + 26));                           glue_charge(12);
  /* 0250FE */ GLUE_BCC_LOCAL(CC_NE, done);
  /* 025100 */ glue_nz<8>(D0);                                               glue_charge(4);
  /* 025102 */ GLUE_BCC_LOCAL(CC_EQ, done);
  /* 025104 */ GLUE_BRA(024D3A);
done:
  /* 025108 */ GLUE_RTS(0);
}

void func_024D36() { GLUE_ENTER(); GLUE_BRA(024DF0); }
void func_024D3A() { GLUE_ENTER(); GLUE_BRA(024DF0); }

// Effect dispatcher: D0.B = effect number (0: nothing).
void func_024DF0() {
  GLUE_ENTER();
  /* 024DF0 */ glue_nz<8>(D0);                                               glue_charge(4);
  /* 024DF2 */ GLUE_BCC_LOCAL(CC_NE, effect);
  /* 024DF4 */ GLUE_RTS(0);
effect:
  /* 024DF6 */ A7 = glue_movem_predec(kSaveD1A4, A7, 1);                     glue_charge(104);
  /* 024DFA */ A4 = gram::sfx_psg_state;                                     glue_charge(12);
  /* 024E00 */ glue_set<16>(D0, glue_sub<16>(D0, 1));                        glue_charge(4);
  /* 024E02 */ glue_set<16>(D0, glue_nz<16>(D0 & 0x00FF));                  glue_charge(8);
  /* 024E06 */ glue_set<16>(D1, glue_nz<16>(D1 & 0x00FF));                  glue_charge(8);
  /* 024E0A */ glue_set<16>(D2, glue_nz<16>(D2 & 0x00FF));                  glue_charge(8);
  /* 024E0E */ glue_set<16>(D3, glue_nz<16>(D3 & 0x00FF));                  glue_charge(8);
  /* 024E12 */ glue_set<16>(D0, glue_lsl<16>(D0, 3));                        glue_charge(12);
  /* 024E14 */ A1 = kEffectTable;                                            glue_charge(12);
  /* 024E1A */ A1 += glue_sext16(D0);                                        glue_charge(8);
  /* 024E1C */ A0 = m68k_read32(A1); A1 += 4;                                glue_charge(12);
  // Only the low byte of D0 is replaced: bits 8-15 keep the entry offset's.
  /* 024E1E */ guest_move_d<8>(D0, m68k_read8(A1)); A1 += 1;                 glue_charge(8);
  /* 024E20 */ guest_move_d<8>(D1, m68k_read8(A1)); A1 += 1;                 glue_charge(8);
  /* 024E22 */ guest_move_d<8>(D2, m68k_read8(A1)); A1 += 1;                 glue_charge(8);
  /* 024E24 */ GLUE_BCC_LOCAL(CC_EQ, twice);
  /* 024E26 */ guest_move_d<8>(D3, m68k_read8(A1));                          glue_charge(8);
  /* 024E28 */ GLUE_BCC_LOCAL(CC_NE, call);
  /* 024E2A */ guest_move_d<16>(D3, D7);                                     glue_charge(4);
call:
  /* 024E2C */ GLUE_JSR_AN(024E2C, 0);
  /* 024E2E */ A7 = glue_movem_load(kLoadD1A4, A7, 1);                       glue_charge(108);
  /* 024E32 */ GLUE_RTS(0);
twice:
  // First call with the entry's D1, the second with 3 - (D1 AND 3).
  /* 024E34 */ A7 = glue_movem_predec(kSaveTwice, A7, 1);                    glue_charge(40);
  /* 024E38 */ GLUE_JSR_AN(024E38, 0);
  /* 024E3A */ A7 = glue_movem_load(kLoadTwice, A7, 1);                      glue_charge(44);
  /* 024E3E */ glue_set<16>(D1, glue_nz<16>(~D1));                           glue_charge(4);
  /* 024E40 */ glue_set<16>(D1, glue_nz<16>(D1 & 3));                        glue_charge(8);
  /* 024E44 */ GLUE_BRA_LOCAL(call);
}
