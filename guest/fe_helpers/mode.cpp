// The front-end display mode and the text scene's closing fade. Every VDP
// register is written twice: the command word to the control port (A6 + 4),
// then the same word to its vdp_reg_shadow word.
#include "guest/boot/display.h"
#include "guest/boot/sys.h"
#include "guest/fe_helpers/fe_helpers.h"
#include "guest/guest_ops.h"

namespace {

// The mode table in the order it is sent: register 16 before register 15;
// registers 6, 8, 9, 14 and 19-23 are left as they are.
struct ModeRow {
  uint16_t command;
  uint32_t reg;
};
constexpr ModeRow kFrontEndMode[15] = {
    {0x8014, 0},  {0x8164, 1},  {0x8230, 2},  {0x832C, 3},  {0x8407, 4},  {0x8554, 5},  {0x8700, 7},  {0x8A00, 10},
    {0x8B00, 11}, {0x8C81, 12}, {0x8D2B, 13}, {0x9011, 16}, {0x8F02, 15}, {0x9100, 17}, {0x929C, 18},
};

// ANDI.W #$FFBF,(vdp_reg1_shadow).l, then MOVE.W (vdp_reg1_shadow).l,4(A6):
// the display bit cleared in the shadow and the whole word sent again.
inline void display_off() {
  m68k_write16(gram::vdp_reg1_shadow, glue_nz<16>(m68k_read16(gram::vdp_reg1_shadow) & 0xFFBF)); glue_charge(24);
  m68k_write16(A6 + 4, glue_nz<16>(m68k_read16(gram::vdp_reg1_shadow)));                         glue_charge(24);
}

}  // namespace

// Runs masked from its second instruction until SR is restored, so that no
// vertical interrupt flushes the queue between the register writes, the
// emptying of the queue and the clearing of video memory.
void func_01F508() {
  GLUE_ENTER();
  /* 01F508 */ A7 -= 2; m68k_write16(A7, g_cpu.SR);                                    glue_charge(14);
  /* 01F50A */ g_cpu.SR = 0x2700;                                                       glue_charge(16);
  // $01F50E-$01F5DF: each row, MOVE.W #cmd,4(A6) then MOVE.W #cmd,(shadow).l.
  for (const ModeRow& r : kFrontEndMode) {
    m68k_write16(A6 + 4, glue_nz<16>(r.command));                                       glue_charge(16);
    m68k_write16(gram::vdp_reg_shadow + 2 * r.reg, glue_nz<16>(r.command));             glue_charge(20);
  }
  /* 01F5E0 */ display_off();
  /* 01F5F0 */ GLUE_JSR_L(01F5F0, 0012E8);
  /* 01F5F6 */ GLUE_JSR_L(01F5F6, 001406);
  /* 01F5FC */ GLUE_JSR_L(01F5FC, 001442);
  /* 01F602 */ GLUE_JSR_L(01F602, 001458);
  /* 01F608 */ GLUE_JSR_L(01F608, 001372);
  /* 01F60E */ GLUE_JSR_L(01F60E, 001B60);
  /* 01F614 */ g_cpu.SR = uint16_t(m68k_read16(A7)); A7 += 2;                          glue_charge(16);
  /* 01F616 */ GLUE_RTS(0);
}

// Reached by a jump from the end of the text scene; returns to the scene's
// caller with the palette black, the display off and the interrupts masked.
void func_022076() {
  GLUE_ENTER();
  /* 022076 */ GLUE_JSR_W(022076, 0014FC);
  // One more frame: vblank_counter read until it changes.
  /* 02207A */ A7 -= 2; m68k_write16(A7, glue_nz<16>(D0));                             glue_charge(8);
  /* 02207C */ glue_set<16>(D0, glue_nz<16>(m68k_read16(gram::vblank_counter)));      glue_charge(16);
  for (;;) {
    /* 022082 */ glue_cmp<16>(D0, m68k_read16(gram::vblank_counter));                  glue_charge(16);
    /* 022088 */ const bool same = glue_cc(CC_EQ);                                     glue_charge(10);
    if (!same) break;
  }
  /* 02208A */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A7))); A7 += 2;               glue_charge(8);
  /* 02208C */ display_off();
  /* 02209C */ g_cpu.SR = 0x2700;                                                       glue_charge(16);
  /* 0220A0 */ glue_set<8>(D0, glue_scc(CC_T));                                         glue_charge(6);
  /* 0220A2 */ GLUE_RTS(0);
}
