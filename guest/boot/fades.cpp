// Palette fades: one line stepped toward a target, fades of up to four lines
// toward targets, and fades of the whole palette_buffer to black, each pass
// queueing one CRAM upload and waiting for vertical blanks (the callback
// variants call the routine at A5 after every vertical blank). The fade to
// black leaves red out of its difference word, as the cartridge does, so a
// red field can end above 0.
#include "guest/boot/display.h"
#include "guest/boot/sys.h"
#include "guest/fe_helpers/scene_steps.h"
#include "guest/guest_ram.h"
#include "runtime/glue_helpers.h"
#include "guest/regs.h"

namespace {

constexpr uint16_t kSaveAll13 = 0xFFF8, kLoadAll13 = 0x1FFF;  // D0-D7/A0-A4
constexpr uint16_t kSaveAll14 = 0xFFFC, kLoadAll14 = 0x3FFF;  // D0-D7/A0-A5
constexpr uint16_t kSaveD0A1 = 0xFFC0, kLoadD0A1 = 0x03FF;    // D0-D7/A0-A1

// One field of a colour one step toward the target's: new |= c's field, then
// plus or minus one step (fields compared as 16-bit words).
inline void step_field(uint16_t mask, uint16_t step, bool first) {
  if (first) {
    glue_set<16>(D6, glue_nz<16>(D4));                                       glue_charge(4);   // move.w d4,d6
    glue_set<16>(D6, glue_nz<16>(D6 & mask));                                glue_charge(8);   // andi.w
  }
  glue_set<16>(D2, glue_nz<16>(D4));                                         glue_charge(4);   // move.w d4,d2
  glue_set<16>(D2, glue_nz<16>(D2 & mask));                                  glue_charge(8);   // andi.w
  if (!first) {
    glue_set<16>(D6, glue_nz<16>(D6 | D2));                                  glue_charge(4);   // or.w d2,d6
  }
  glue_set<16>(D0, glue_nz<16>(D5));                                         glue_charge(4);   // move.w d5,d0
  glue_set<16>(D0, glue_nz<16>(D0 & mask));                                  glue_charge(8);   // andi.w
  glue_cmp<16>(D2, D0);                                                      glue_charge(4);   // cmp.w d0,d2
  const bool equal = glue_cc(CC_EQ);                                         glue_charge(10);  // beq.s
  if (equal) return;
  const bool higher = glue_cc(CC_HI);                                        glue_charge(10);  // bhi.s
  if (higher) {
    glue_set<16>(D6, glue_sub<16>(D6, step));                                glue_charge(step == 2 ? 4 : 8);
  } else {
    glue_set<16>(D6, glue_add<16>(D6, step));                                glue_charge(step == 2 ? 4 : 8);
    glue_charge(10);                                                                           // bra.s
  }
}

// Arguments of the pass's CRAM upload: the whole palette at A0, 64 words to
// CRAM address 0 by DMA.
inline void cram_upload_args() {
  glue_set<16>(D0, glue_nz<16>(64));                                         glue_charge(8);
  glue_set<16>(D1, glue_clr());                                              glue_charge(4);
  D2 = glue_nz<32>(0x0080C000);                                              glue_charge(12);
}

// Fade to black of one pass over the lines selected by D2 (A1 walks the
// palette): b and g stay in D3, r does not.
inline void black_pass_lines() {
  A1 = A0;                                                                   glue_charge(4);
  glue_set<16>(D7, glue_nz<16>(3));                                          glue_charge(8);
  glue_set<16>(D2, glue_nz<16>(D0));                                         glue_charge(4);
  glue_set<16>(D3, glue_clr());                                              glue_charge(4);
l_1:
  A7 -= 2; m68k_write16(A7, glue_nz<16>(D7));                              glue_charge(8);
  A2 = A1;                                                                 glue_charge(4);
  glue_set<16>(D2, glue_lsr<16>(D2, 1));                                   glue_charge(8);
  const bool selected = glue_cc(CC_CS);                                    glue_charge(10);
  if (!selected) {
    A1 += 32;                                                              glue_charge(8);
  } else {
    glue_set<16>(D6, glue_nz<16>(15));                                     glue_charge(8);
l_0:
    glue_set<16>(D4, glue_nz<16>(m68k_read16(A1)));                      glue_charge(8);
    glue_set<16>(D4, glue_nz<16>(D4 & 0x0EEE));                          glue_charge(8);
    const bool black = glue_cc(CC_EQ);                                   glue_charge(10);
    if (!black) {
      glue_set<16>(D5, glue_nz<16>(D4));                                 glue_charge(4);
      glue_set<16>(D5, glue_nz<16>(D5 & 0x0E00));                        glue_charge(8);
      if (!glue_cc(CC_EQ)) { glue_charge(10); glue_set<16>(D5, glue_sub<16>(D5, 0x0200)); glue_charge(8); }
      else glue_charge(10);
      glue_set<16>(D3, glue_nz<16>(D3 | D5));                            glue_charge(4);
      glue_set<16>(D7, glue_nz<16>(D4));                                 glue_charge(4);
      glue_set<16>(D7, glue_nz<16>(D7 & 0x00E0));                        glue_charge(8);
      if (!glue_cc(CC_EQ)) { glue_charge(10); glue_set<16>(D7, glue_sub<16>(D7, 0x0020)); glue_charge(8); }
      else glue_charge(10);
      glue_set<16>(D3, glue_nz<16>(D3 | D7));                            glue_charge(4);
      glue_set<16>(D5, glue_nz<16>(D5 | D7));                            glue_charge(4);
      glue_set<16>(D7, glue_nz<16>(D4));                                 glue_charge(4);
      glue_set<16>(D7, glue_nz<16>(D7 & 0x000E));                        glue_charge(8);
      if (!glue_cc(CC_EQ)) { glue_charge(10); glue_set<16>(D7, glue_sub<16>(D7, 2)); glue_charge(4); }
      else glue_charge(10);
      glue_set<16>(D5, glue_nz<16>(D5 | D7));                            glue_charge(4);
      m68k_write16(A1, glue_nz<16>(D5));                                 glue_charge(8);
    }
    A1 += 2;                                                             glue_charge(8);
    GLUE_DBRA(6, l_0);
  }
  glue_set<16>(D7, glue_nz<16>(m68k_read16(A7))); A7 += 2;                 glue_charge(8);
  GLUE_DBRA(7, l_1);
}

}  // namespace

// One palette line at A4 one step toward the line at A0; D3.w collects what
// still differs.
void func_001708() {
  GLUE_ENTER();
  /* 001708 */ A7 -= 2; m68k_write16(A7, glue_nz<16>(D0));                   glue_charge(8);
  /* 00170A */ A7 -= 2; m68k_write16(A7, glue_nz<16>(D2));                   glue_charge(8);
  /* 00170C */ A7 -= 4; m68k_write32(A7, A0);                                glue_charge(12);
  /* 00170E */ A7 -= 4; m68k_write32(A7, A4);                                glue_charge(12);
  /* 001710 */ glue_set<16>(D7, glue_nz<16>(15));                            glue_charge(8);
colour:
  glue_set<16>(D4, glue_nz<16>(m68k_read16(A4)));                            glue_charge(8);
  glue_set<16>(D4, glue_nz<16>(D4 & 0x0EEE));                                glue_charge(8);
  glue_set<16>(D5, glue_nz<16>(m68k_read16(A0)));                            glue_charge(8);
  glue_set<16>(D5, glue_nz<16>(D5 & 0x0EEE));                                glue_charge(8);
  glue_cmp<16>(D4, D5);                                                      glue_charge(4);
  GLUE_BCC_LOCAL(CC_EQ, next);
  step_field(0x0E00, 0x0200, true);
  step_field(0x00E0, 0x0020, false);
  step_field(0x000E, 0x0002, false);
  m68k_write16(A4, glue_nz<16>(D6));                                         glue_charge(8);
  glue_set<16>(D6, glue_sub<16>(D6, D5));                                    glue_charge(4);
  glue_set<16>(D3, glue_nz<16>(D3 | D6));                                    glue_charge(4);
next:
  A0 += 2;                                                                   glue_charge(8);
  A4 += 2;                                                                   glue_charge(8);
  GLUE_DBRA(7, colour);
  A4 = m68k_read32(A7); A7 += 4;                                             glue_charge(12);
  A0 = m68k_read32(A7); A7 += 4;                                             glue_charge(12);
  glue_set<16>(D2, glue_nz<16>(m68k_read16(A7))); A7 += 2;                   glue_charge(8);
  glue_set<16>(D0, glue_nz<16>(m68k_read16(A7))); A7 += 2;                   glue_charge(8);
  GLUE_RTS(0);
}

// Steps of one pass over the lines selected by D2: line n with target A0,
// then A4 += 32 and the next target (A1, A2, A3) into A0.
#define FADE_LINE(site, next_target)                                                           \
  glue_set<16>(D2, glue_lsr<16>(D2, 1));                                     glue_charge(8);   \
  if (glue_cc(CC_CS)) {                                                                        \
    glue_charge(10);                                                                           \
    GLUE_BSR_W(site, 001708);                                                                  \
  } else {                                                                                     \
    glue_charge(10);                                                                           \
  }                                                                                            \
  A4 += 32;                                                                  glue_charge(8);   \
  A0 = (next_target);                                                        glue_charge(4)

// Fades the lines of mask D0.w of the palette at A4 toward A0..A3, D1.w + 1
// vertical blanks a pass, until nothing differs.
void func_001680() {
  GLUE_ENTER();
pass:
  /* 001680 */ glue_set<16>(D3, glue_clr());                                 glue_charge(4);
  /* 001682 */ A7 = glue_movem_predec(0x0088, A7, 1);                        glue_charge(24);  // a0/a4
  /* 001686 */ glue_set<16>(D2, glue_nz<16>(D0));                            glue_charge(4);
  /* 001688 */ FADE_LINE(00168C, A1);
  /* 001696 */ FADE_LINE(00169A, A2);
  /* 0016A4 */ FADE_LINE(0016A8, A3);
  /* 0016B2 */ FADE_LINE(0016B6, A3);
  // The whole palette to CRAM through the queue.
  /* 0016BA */ glue_movem_load(0x1100, A7, 1);                               glue_charge(28);  // a0/a4, kept
  /* 0016BE */ A0 = A4;                                                      glue_charge(4);
  /* 0016C0 */ A7 = glue_movem_predec(kSaveAll13, A7, 1);                    glue_charge(112);
  cram_upload_args();
  /* 0016DA */ GLUE_JSR_W(0016DA, 001272);
  A7 = glue_movem_load(kLoadAll13, A7, 1);                                   glue_charge(116);
  A7 = glue_movem_load(0x1100, A7, 1);                                       glue_charge(28);
  // D1.w + 1 vertical blanks.
  glue_set<16>(D2, glue_nz<16>(D1));                                         glue_charge(4);
wait:
  fe_frame_wait();
  GLUE_DBRA(2, wait);
  glue_nz<16>(D3);                                                           glue_charge(4);
  GLUE_BCC_LOCAL(CC_NE, pass);
  GLUE_RTS(0);
}

// As func_001680, with the routine at A5 called after every vertical blank
// (D0-D7/A0-A5 saved around it).
void func_0017A6() {
  GLUE_ENTER();
pass:
  /* 0017A6 */ glue_set<16>(D3, glue_clr());                                 glue_charge(4);
  /* 0017A8 */ A7 = glue_movem_predec(0x0088, A7, 1);                        glue_charge(24);
  /* 0017AC */ glue_set<16>(D2, glue_nz<16>(D0));                            glue_charge(4);
  /* 0017AE */ FADE_LINE(0017B2, A1);
  /* 0017BC */ FADE_LINE(0017C0, A2);
  /* 0017CA */ FADE_LINE(0017CE, A3);
  /* 0017D8 */ FADE_LINE(0017DC, A3);
  /* 0017E0 */ glue_movem_load(0x1100, A7, 1);                               glue_charge(28);
  /* 0017E4 */ A0 = A4;                                                      glue_charge(4);
  /* 0017E6 */ A7 = glue_movem_predec(kSaveAll13, A7, 1);                    glue_charge(112);
  cram_upload_args();
  /* 001800 */ GLUE_JSR_W(001800, 001272);
  A7 = glue_movem_load(kLoadAll13, A7, 1);                                   glue_charge(116);
  A7 = glue_movem_load(0x1100, A7, 1);                                       glue_charge(28);
  glue_set<16>(D2, glue_nz<16>(D1));                                         glue_charge(4);
wait:
  fe_frame_wait();
  A7 = glue_movem_predec(kSaveAll14, A7, 1);                                 glue_charge(120);
  /* 001826 */ GLUE_JSR_AN(001826, 5);
  A7 = glue_movem_load(kLoadAll14, A7, 1);                                   glue_charge(124);
  GLUE_DBRA(2, wait);
  glue_nz<16>(D3);                                                           glue_charge(4);
  GLUE_BCC_LOCAL(CC_NE, pass);
  GLUE_RTS(0);
}

// Fades palette_buffer to black, two vertical blanks a pass.
void func_0014FC() {
  GLUE_ENTER();
  /* 0014FC */ glue_set<16>(D1, glue_nz<16>(1));                             glue_charge(8);
  /* 001500 */ glue_set<16>(D0, glue_nz<16>(15));                            glue_charge(8);
  /* 001504 */ A0 = gram::palette_buffer;                                    glue_charge(12);
pass:
  black_pass_lines();
  A7 = glue_movem_predec(kSaveD0A1, A7, 1);                                  glue_charge(88);
  A0 = gram::palette_buffer;                                                 glue_charge(12);
  cram_upload_args();
  /* 001588 */ GLUE_JSR_W(001588, 001272);
  A7 = glue_movem_load(kLoadD0A1, A7, 1);                                    glue_charge(92);
  glue_set<16>(D2, glue_nz<16>(D1));                                         glue_charge(4);
wait:
  fe_frame_wait();
  GLUE_DBRA(2, wait);
  glue_nz<16>(D3);                                                           glue_charge(4);
  GLUE_BCC_LOCAL(CC_NE, pass);
  GLUE_RTS(0);
}

// As func_0014FC, with the routine at A5 called after every vertical blank.
void func_0015B2() {
  GLUE_ENTER();
  /* 0015B2 */ glue_set<16>(D1, glue_nz<16>(1));                             glue_charge(8);
  /* 0015B6 */ glue_set<16>(D0, glue_nz<16>(15));                            glue_charge(8);
  /* 0015BA */ A0 = gram::palette_buffer;                                    glue_charge(12);
pass:
  black_pass_lines();
  A7 = glue_movem_predec(kSaveD0A1, A7, 1);                                  glue_charge(88);
  A0 = gram::palette_buffer;                                                 glue_charge(12);
  cram_upload_args();
  /* 00163E */ GLUE_JSR_W(00163E, 001272);
  A7 = glue_movem_load(kLoadD0A1, A7, 1);                                    glue_charge(92);
  glue_set<16>(D2, glue_nz<16>(D1));                                         glue_charge(4);
wait:
  fe_frame_wait();
  A7 = glue_movem_predec(kSaveAll14, A7, 1);                                 glue_charge(120);
  /* 001660 */ GLUE_JSR_AN(001660, 5);
  A7 = glue_movem_load(kLoadAll14, A7, 1);                                   glue_charge(124);
  GLUE_DBRA(2, wait);
  glue_nz<16>(D3);                                                           glue_charge(4);
  GLUE_BCC_LOCAL(CC_NE, pass);
  GLUE_RTS(0);
}
