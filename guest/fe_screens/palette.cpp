// Palette core and palette objects. The core steps the palette lines that
// D0's low four bits select one level toward their targets (A0-A3) and
// queues the whole buffer for CRAM; it never waits, so the race vertical
// handler runs it too. The objects are entered through object handler
// tables with A4 = the object and return D0.w = 0.
#include "guest/boot/display.h"
#include "guest/boot/sys.h"
#include "guest/fe_screens/fe_screens.h"
#include "guest/guest_ops.h"

namespace {

constexpr uint32_t kPaletteA = 0x01E636;  // ROM: line 3's target of func_01EE6C
constexpr uint32_t kPaletteB = 0x0BAC3E;  // ROM: line 3's target of func_01EE96 and func_01EEC0

// The blocking objects' body: line 3 faded to `target` through the fade
// loop (two frames between steps), A0-A4 kept.
#define FE_BLOCKING_FADE(site, target)                                            \
  A7 = glue_movem_predec(0x00F8, A7, 1);                                   glue_charge(48); \
  glue_set<16>(D1, glue_nz<16>(1));                                        glue_charge(8);  \
  glue_set<16>(D0, glue_nz<16>(8));                                        glue_charge(8);  \
  A4 = gram::palette_buffer;                                               glue_charge(12); \
  A3 = (target);                                                           glue_charge(12); \
  GLUE_JSR_L(site, 001680);                                                                 \
  A7 = glue_movem_load(0x1F00, A7, 1);                                     glue_charge(52)

}  // namespace

// D3.w = 0 once every selected line equals its target; A0, A4 and A1-A3,
// D0, D1 kept; D2.w = D0.w >> 4.
void func_0203E0() {
  GLUE_ENTER();
  /* 0203E0 */ glue_set<16>(D3, glue_clr());                                glue_charge(4);
  /* 0203E2 */ A7 -= 4; m68k_write32(A7, glue_nz<32>(A4));                  glue_charge(12);
  /* 0203E4 */ A7 -= 4; m68k_write32(A7, glue_nz<32>(A0));                  glue_charge(12);
  /* 0203E6 */ glue_set<16>(D2, glue_nz<16>(D0));                           glue_charge(4);
  // Lines 0-3: a line whose bit is 0 is skipped, A4 still moves past it.
  /* 0203E8 */ glue_set<16>(D2, glue_lsr<16>(D2, 1));                       glue_charge(8);
  /* 0203EA */ GLUE_BCC_LOCAL(CC_CC, line1);
  /* 0203EC */ GLUE_JSR_L(0203EC, 001708);
line1:
  /* 0203F2 */ A4 += 0x20;                                                  glue_charge(8);
  /* 0203F6 */ A0 = A1;                                                     glue_charge(4);
  /* 0203F8 */ glue_set<16>(D2, glue_lsr<16>(D2, 1));                       glue_charge(8);
  /* 0203FA */ GLUE_BCC_LOCAL(CC_CC, line2);
  /* 0203FC */ GLUE_JSR_L(0203FC, 001708);
line2:
  /* 020402 */ A4 += 0x20;                                                  glue_charge(8);
  /* 020406 */ A0 = A2;                                                     glue_charge(4);
  /* 020408 */ glue_set<16>(D2, glue_lsr<16>(D2, 1));                       glue_charge(8);
  /* 02040A */ GLUE_BCC_LOCAL(CC_CC, line3);
  /* 02040C */ GLUE_JSR_L(02040C, 001708);
line3:
  /* 020412 */ A4 += 0x20;                                                  glue_charge(8);
  /* 020416 */ A0 = A3;                                                     glue_charge(4);
  /* 020418 */ glue_set<16>(D2, glue_lsr<16>(D2, 1));                       glue_charge(8);
  /* 02041A */ GLUE_BCC_LOCAL(CC_CC, upload);
  /* 02041C */ GLUE_JSR_L(02041C, 001708);
upload:
  // The whole buffer, 64 words, queued for CRAM address 0 whatever the mask.
  /* 020422 */ A0 = m68k_read32(A7); A7 += 4;                               glue_charge(12);
  /* 020424 */ A4 = m68k_read32(A7); A7 += 4;                               glue_charge(12);
  /* 020426 */ A7 -= 4; m68k_write32(A7, glue_nz<32>(A4));                  glue_charge(12);
  /* 020428 */ A7 -= 4; m68k_write32(A7, glue_nz<32>(A0));                  glue_charge(12);
  /* 02042A */ A0 = A4;                                                     glue_charge(4);
  /* 02042C */ A7 = glue_movem_predec(0xFFF8, A7, 1);                       glue_charge(112);  // d0-d7/a0-a4
  /* 020430 */ glue_set<16>(D0, glue_nz<16>(0x0040));                       glue_charge(8);
  /* 020434 */ glue_set<16>(D1, glue_nz<16>(0x0000));                       glue_charge(8);
  /* 020438 */ glue_set<16>(D2, glue_nz<16>(0x0080));                       glue_charge(8);
  /* 02043C */ glue_swap(D2);                                               glue_charge(4);
  /* 02043E */ glue_set<16>(D2, glue_nz<16>(0xC000));                       glue_charge(8);
  /* 020442 */ GLUE_JSR_L(020442, 001272);
  /* 020448 */ A7 = glue_movem_load(0x1FFF, A7, 1);                         glue_charge(116);
  /* 02044C */ A0 = m68k_read32(A7); A7 += 4;                               glue_charge(12);
  /* 02044E */ A4 = m68k_read32(A7); A7 += 4;                               glue_charge(12);
  /* 020450 */ GLUE_RTS(0);
}

// Non-blocking palette object: while +50 is not zero it only counts it down;
// otherwise one step of the lines +54 selects (lines 0 and 2 toward +56,
// 1 and 3 toward +88), the phase +0 raised on the step that completes the
// fade, and +50 reloaded from +52. D4-D7 come back from words.
void func_02038E() {
  GLUE_ENTER();
  /* 02038E */ glue_nz<16>(m68k_read16(A4 + PaletteObject::delay));        glue_charge(12);
  /* 020392 */ GLUE_BCC_LOCAL(CC_NE, wait);
  /* 020396 */ A7 = glue_movem_predec(0x0F00, A7, 0);                       glue_charge(24);  // d4-d7 (words)
  /* 02039A */ A7 = glue_movem_predec(0x00F8, A7, 1);                       glue_charge(48);  // a0-a4
  /* 02039E */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A4 + PaletteObject::line_mask))); glue_charge(12);
  /* 0203A2 */ glue_set<16>(D1, glue_nz<16>(D0));                           glue_charge(4);
  /* 0203A4 */ A0 = A4 + PaletteObject::target_a;                           glue_charge(8);
  /* 0203A8 */ A1 = A0 + 32;                                                glue_charge(8);
  /* 0203AC */ A4 = gram::palette_buffer;                                   glue_charge(12);
  /* 0203B2 */ glue_set<16>(D1, glue_nz<16>(D1 & 0x000C));                  glue_charge(8);
  /* 0203B6 */ GLUE_BCC_LOCAL(CC_EQ, step);
  /* 0203B8 */ A2 = A0;                                                     glue_charge(4);
  /* 0203BA */ A3 = A1;                                                     glue_charge(4);
step:
  /* 0203BC */ GLUE_BSR_W(0203BC, 0203E0);
  /* 0203C0 */ A7 = glue_movem_load(0x1F00, A7, 1);                         glue_charge(52);
  /* 0203C4 */ A7 = glue_movem_load(0x00F0, A7, 0);                         glue_charge(28);
  /* 0203C8 */ glue_nz<16>(D3);                                             glue_charge(4);
  /* 0203CA */ GLUE_BCC_LOCAL(CC_NE, reload);
  /* 0203CC */ m68k_write16(A4 + PaletteObject::phase, glue_add<16>(m68k_read16(A4 + PaletteObject::phase), 1)); glue_charge(12);
reload:
  /* 0203CE */ m68k_write16(A4 + PaletteObject::delay, glue_nz<16>(m68k_read16(A4 + PaletteObject::delay_reload))); glue_charge(20);
  /* 0203D4 */ glue_set<16>(D0, glue_clr());                                glue_charge(4);
  /* 0203D6 */ GLUE_RTS(0);
wait:
  /* 0203D8 */ m68k_write16(A4 + PaletteObject::delay, glue_sub<16>(m68k_read16(A4 + PaletteObject::delay), 1)); glue_charge(16);
  /* 0203DC */ glue_set<16>(D0, glue_clr());                                glue_charge(4);
  /* 0203DE */ GLUE_RTS(0);
}

// Blocking palette objects: line 3 faded to a cartridge palette, then the
// object's state +2 raised (func_01EE6C, func_01EE96) or cleared (func_01EEC0).
void func_01EE6C() {
  GLUE_ENTER();
  /* 01EE6C */ FE_BLOCKING_FADE(01EE84, kPaletteA);
  /* 01EE8E */ m68k_write16(A4 + PaletteObject::state, glue_add<16>(m68k_read16(A4 + PaletteObject::state), 1)); glue_charge(16);
  /* 01EE92 */ glue_set<16>(D0, glue_clr());                                glue_charge(4);
  /* 01EE94 */ GLUE_RTS(0);
}

void func_01EE96() {
  GLUE_ENTER();
  /* 01EE96 */ FE_BLOCKING_FADE(01EEAE, kPaletteB);
  /* 01EEB8 */ m68k_write16(A4 + PaletteObject::state, glue_add<16>(m68k_read16(A4 + PaletteObject::state), 1)); glue_charge(16);
  /* 01EEBC */ glue_set<16>(D0, glue_clr());                                glue_charge(4);
  /* 01EEBE */ GLUE_RTS(0);
}

void func_01EEC0() {
  GLUE_ENTER();
  /* 01EEC0 */ FE_BLOCKING_FADE(01EED8, kPaletteB);
  /* 01EEE2 */ m68k_read16(A4 + PaletteObject::state); m68k_write16(A4 + PaletteObject::state, glue_clr()); glue_charge(16);
  /* 01EEE6 */ glue_set<16>(D0, glue_clr());                                glue_charge(4);
  /* 01EEE8 */ GLUE_RTS(0);
}
