// The set-up screen's palette handlers: each call either counts the
// object's countdown (+40) down or makes one step of the palette core on the
// lines the object's mask (+44) selects, lines 0 and 2 toward A0 and lines 1
// and 3 toward A1, reloading the countdown from +42. The step that leaves
// every selected colour on its target changes the state (+2): back to 0 for
// func_021D1C, one on for the other entries. Every path answers D0.w = 0.
// The four entries after the first share the step (func_021E42), entered
// with D4-D7 (words) and A0-A4 still pushed, and the countdown (func_021E60).
#include "guest/fe_screens/fe_screens.h"
#include "guest/fe_screens/setup_screen.h"
#include "guest/guest_ops.h"

namespace {

constexpr uint32_t kFadeInA = 0x01E5F6;  // ROM: the palettes the screen fades in to
constexpr uint32_t kFadeInB = 0x01E702;
constexpr uint32_t kFadeA2 = 0x01E616;   // ROM: the two palettes after kFadeInA
constexpr uint32_t kFadeA3 = 0x01E636;

constexpr uint16_t kPushD4D7 = 0x0F00, kPushA0A4 = 0x00F8;  // MOVEM to -(A7): reversed masks
constexpr uint16_t kPopA0A4 = 0x1F00, kPopD4D7 = 0x00F0;
constexpr int32_t kPushed = 28;                             // D4-D7 as words, A0-A4 as longs

}  // namespace

void func_021D1C() {
  GLUE_ENTER();
  /* 021D1C */ glue_nz<16>(m68k_read16(A4 + SetupFade::delay));                          glue_charge(12);
  /* 021D20 */ GLUE_BCC_LOCAL(CC_NE, wait);
  /* 021D24 */ A7 = glue_movem_predec(kPushD4D7, A7, 0);                                          glue_charge(24);
  /* 021D28 */ A7 = glue_movem_predec(kPushA0A4, A7, 1);                                          glue_charge(48);
  /* 021D2C */ glue_set<16>(D1, glue_nz<16>(m68k_read16(A4 + SetupFade::line_mask)));    glue_charge(12);
  /* 021D30 */ glue_set<16>(D0, glue_nz<16>(D1));                                                 glue_charge(4);
  /* 021D32 */ A0 = kFadeInA;                                                                     glue_charge(12);
  /* 021D38 */ A1 = kFadeInB;                                                                     glue_charge(12);
  /* 021D3E */ A4 = gram::palette_buffer;                                                         glue_charge(12);
  /* 021D44 */ glue_set<16>(D1, glue_nz<16>(D1 & 0x000C));                                        glue_charge(8);
  /* 021D48 */ GLUE_BCC_LOCAL(CC_EQ, step);
  /* 021D4A */ A2 = A0;                                                                           glue_charge(4);
  /* 021D4C */ A3 = A1;                                                                           glue_charge(4);
step:
  /* 021D4E */ GLUE_BSR_W(021D4E, 0203E0);
  /* 021D52 */ A7 = glue_movem_load(kPopA0A4, A7, 1);                                             glue_charge(52);
  /* 021D56 */ A7 = glue_movem_load(kPopD4D7, A7, 0);                                             glue_charge(28);
  /* 021D5A */ glue_nz<16>(D3);                                                                   glue_charge(4);
  /* 021D5C */ GLUE_BCC_LOCAL(CC_NE, reload);
  /* 021D5E */ m68k_read16(A4 + SetupFade::state); m68k_write16(A4 + SetupFade::state, glue_clr()); glue_charge(16);
reload:
  /* 021D62 */ m68k_write16(A4 + SetupFade::delay, glue_nz<16>(m68k_read16(A4 + SetupFade::reload))); glue_charge(20);
  /* 021D68 */ glue_set<16>(D0, glue_clr());                                                      glue_charge(4);
  /* 021D6A */ GLUE_RTS(0);
wait:
  /* 021D6C */ m68k_write16(A4 + SetupFade::delay, glue_sub<16>(m68k_read16(A4 + SetupFade::delay), 1)); glue_charge(16);
  /* 021D70 */ glue_set<16>(D0, glue_clr());                                                      glue_charge(4);
  /* 021D72 */ GLUE_RTS(0);
}

void func_021D74() {
  GLUE_ENTER();
  /* 021D74 */ glue_nz<16>(m68k_read16(A4 + SetupFade::delay));                          glue_charge(12);
  /* 021D78 */ GLUE_BCC(CC_NE, 021E60);
  /* 021D7C */ A7 = glue_movem_predec(kPushD4D7, A7, 0);                                          glue_charge(24);
  /* 021D80 */ A7 = glue_movem_predec(kPushA0A4, A7, 1);                                          glue_charge(48);
  /* 021D84 */ glue_set<16>(D1, glue_nz<16>(m68k_read16(A4 + SetupFade::line_mask)));    glue_charge(12);
  /* 021D88 */ glue_set<16>(D0, glue_nz<16>(D1));                                                 glue_charge(4);
  /* 021D8A */ A0 = kFadeA2;                                                                      glue_charge(12);
  /* 021D90 */ A1 = kFadeInB;                                                                     glue_charge(12);
  /* 021D96 */ A4 = gram::palette_buffer;                                                         glue_charge(12);
  /* 021D9C */ glue_set<16>(D1, glue_nz<16>(D1 & 0x000C));                                        glue_charge(8);
  /* 021DA0 */ GLUE_BCC_LOCAL(CC_EQ, step);
  /* 021DA2 */ A2 = A0;                                                                           glue_charge(4);
  /* 021DA4 */ A3 = A1;                                                                           glue_charge(4);
step:
  /* 021DA6 */ GLUE_TAIL(12, -kPushed, 021E42);
}

void func_021DAC() {
  GLUE_ENTER();
  /* 021DAC */ glue_nz<16>(m68k_read16(A4 + SetupFade::delay));                          glue_charge(12);
  /* 021DB0 */ GLUE_BCC(CC_NE, 021E60);
  /* 021DB4 */ A7 = glue_movem_predec(kPushD4D7, A7, 0);                                          glue_charge(24);
  /* 021DB8 */ A7 = glue_movem_predec(kPushA0A4, A7, 1);                                          glue_charge(48);
  /* 021DBC */ glue_set<16>(D1, glue_nz<16>(m68k_read16(A4 + SetupFade::line_mask)));    glue_charge(12);
  /* 021DC0 */ glue_set<16>(D0, glue_nz<16>(D1));                                                 glue_charge(4);
  /* 021DC2 */ A0 = kFadeInA;                                                                     glue_charge(8);
  /* 021DC6 */ A1 = kFadeInB;                                                                     glue_charge(8);
  /* 021DCA */ A4 = gram::palette_buffer;                                                         glue_charge(12);
  /* 021DD0 */ glue_set<16>(D1, glue_nz<16>(D1 & 0x000C));                                        glue_charge(8);
  /* 021DD4 */ GLUE_BCC_LOCAL(CC_EQ, step);
  /* 021DD6 */ A2 = A0;                                                                           glue_charge(4);
  /* 021DD8 */ A3 = A1;                                                                           glue_charge(4);
step:
  /* 021DDA */ GLUE_TAIL(12, -kPushed, 021E42);
}

void func_021DE0() {
  GLUE_ENTER();
  /* 021DE0 */ glue_nz<16>(m68k_read16(A4 + SetupFade::delay));                          glue_charge(12);
  /* 021DE4 */ GLUE_BCC(CC_NE, 021E60);
  /* 021DE8 */ A7 = glue_movem_predec(kPushD4D7, A7, 0);                                          glue_charge(24);
  /* 021DEC */ A7 = glue_movem_predec(kPushA0A4, A7, 1);                                          glue_charge(48);
  /* 021DF0 */ glue_set<16>(D1, glue_nz<16>(m68k_read16(A4 + SetupFade::line_mask)));    glue_charge(12);
  /* 021DF4 */ glue_set<16>(D0, glue_nz<16>(D1));                                                 glue_charge(4);
  /* 021DF6 */ A0 = kFadeInA;                                                                     glue_charge(8);
  /* 021DFA */ A1 = kFadeA3;                                                                      glue_charge(8);
  /* 021DFE */ A4 = gram::palette_buffer;                                                         glue_charge(12);
  /* 021E04 */ glue_set<16>(D1, glue_nz<16>(D1 & 0x000C));                                        glue_charge(8);
  /* 021E08 */ GLUE_BCC_LOCAL(CC_EQ, step);
  /* 021E0A */ A2 = A0;                                                                           glue_charge(4);
  /* 021E0C */ A3 = A1;                                                                           glue_charge(4);
step:
  /* 021E0E */ GLUE_TAIL(12, -kPushed, 021E42);
}

// Toward the object's own half-brightness copies (+46, +78); falls into the
// shared step.
void func_021E14() {
  GLUE_ENTER();
  /* 021E14 */ glue_nz<16>(m68k_read16(A4 + SetupFade::delay));                          glue_charge(12);
  /* 021E18 */ GLUE_BCC(CC_NE, 021E60);
  /* 021E1C */ A7 = glue_movem_predec(kPushD4D7, A7, 0);                                          glue_charge(24);
  /* 021E20 */ A7 = glue_movem_predec(kPushA0A4, A7, 1);                                          glue_charge(48);
  /* 021E24 */ glue_set<16>(D1, glue_nz<16>(m68k_read16(A4 + SetupFade::line_mask)));    glue_charge(12);
  /* 021E28 */ glue_set<16>(D0, glue_nz<16>(D1));                                                 glue_charge(4);
  /* 021E2A */ A0 = A4 + SetupFade::half_a;                                             glue_charge(8);
  /* 021E2E */ A1 = A0 + 32;                                                                      glue_charge(8);
  /* 021E32 */ A4 = gram::palette_buffer;                                                         glue_charge(12);
  /* 021E38 */ glue_set<16>(D1, glue_nz<16>(D1 & 0x000C));                                        glue_charge(8);
  {
    const bool t = glue_cc(CC_EQ);
    /* 021E3C */                                                                                  glue_charge(10);
    if (t) {
      glue_tail(glue_in - kPushed, 0x021E42, GLUE_CALLEE(021E42));  // BEQ.S with the 28 bytes pushed
      return;
    }
  }
  /* 021E3E */ A2 = A0;                                                                           glue_charge(4);
  /* 021E40 */ A3 = A1;                                                                           glue_charge(4);
  /* 021E42 */ glue_tail(glue_in - kPushed, 0x021E42, GLUE_CALLEE(021E42));  // falls in
}

// The step on the pushed registers: A4 the object again after the pops.
void func_021E42() {
  GLUE_ENTER();
  /* 021E42 */ GLUE_BSR_W(021E42, 0203E0);
  /* 021E46 */ A7 = glue_movem_load(kPopA0A4, A7, 1);                                             glue_charge(52);
  /* 021E4A */ A7 = glue_movem_load(kPopD4D7, A7, 0);                                             glue_charge(28);
  /* 021E4E */ glue_nz<16>(D3);                                                                   glue_charge(4);
  /* 021E50 */ GLUE_BCC_LOCAL(CC_NE, reload);
  /* 021E52 */ m68k_write16(A4 + SetupFade::state, glue_add<16>(m68k_read16(A4 + SetupFade::state), 1)); glue_charge(16);
reload:
  /* 021E56 */ m68k_write16(A4 + SetupFade::delay, glue_nz<16>(m68k_read16(A4 + SetupFade::reload))); glue_charge(20);
  /* 021E5C */ glue_set<16>(D0, glue_clr());                                                      glue_charge(4);
  /* 021E5E */ GLUE_RTS(kPushed);
}

void func_021E60() {
  GLUE_ENTER();
  /* 021E60 */ m68k_write16(A4 + SetupFade::delay, glue_sub<16>(m68k_read16(A4 + SetupFade::delay), 1)); glue_charge(16);
  /* 021E64 */ glue_set<16>(D0, glue_clr());                                                      glue_charge(4);
  /* 021E66 */ GLUE_RTS(0);
}
