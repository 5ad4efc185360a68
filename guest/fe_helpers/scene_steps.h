// Instruction runs the front-end scenes write the same way each time: the
// frame wait, a VDP register with its shadow, the handler pair in the RAM
// trampolines, the display bit, a picture's placing arguments, the copy of a
// plane image to VRAM and the fade-in arguments. Each stands for the guest
// instructions named beside it, charged as they are; calls stay with the
// routine (they may end it).
#pragma once

#include <cstdint>

#include "guest/guest_ops.h"

// MOVE.W D0,-(A7); MOVE.W vblank_counter,D0; CMP.W vblank_counter,D0 and BEQ.S
// until it changes (26 cycles a round); MOVE.W (A7)+,D0. A plain loop: the
// runtime runs frames and interrupts while the counter is re-read.
inline void fe_frame_wait() {
  A7 -= 2; m68k_write16(A7, glue_nz<16>(D0));                                glue_charge(8);
  glue_set<16>(D0, glue_nz<16>(m68k_read16(gram::vblank_counter)));          glue_charge(16);
  for (;;) {
    glue_cmp<16>(D0, m68k_read16(gram::vblank_counter));                     glue_charge(16);
    const bool same = glue_cc(CC_EQ);                                        glue_charge(10);
    if (!same) break;
  }
  glue_set<16>(D0, glue_nz<16>(m68k_read16(A7))); A7 += 2;                   glue_charge(8);
}

// MOVE.W #command,4(A6); MOVE.W #command,shadow.L.
inline void fe_vdp_register(uint16_t command, uint32_t shadow) {
  m68k_write16(A6 + 4, glue_nz<16>(command));                                glue_charge(16);
  m68k_write16(shadow, glue_nz<16>(command));                                glue_charge(20);
}

// JMP vint and JMP hint written into the two RAM trampolines (MOVE.W #$4EF9
// and MOVE.L #target to absolute addresses, four instructions).
inline void fe_handler_pair(uint32_t vint, uint32_t hint) {
  m68k_write16(gram::vint_trampoline, glue_nz<16>(0x4EF9));                  glue_charge(20);
  m68k_write32(gram::vint_trampoline + 2, glue_nz<32>(vint));                glue_charge(28);
  m68k_write16(gram::hint_trampoline, glue_nz<16>(0x4EF9));                  glue_charge(20);
  m68k_write32(gram::hint_trampoline + 2, glue_nz<32>(hint));                glue_charge(28);
}

// ORI.W #$40 (on) or ANDI.W #$FFBF (off) on the register-1 shadow, then the
// shadow to the control port.
inline void fe_display(bool on) {
  const uint16_t r1 = m68k_read16(gram::vdp_reg1_shadow);
  m68k_write16(gram::vdp_reg1_shadow, glue_nz<16>(on ? uint16_t(r1 | 0x40) : uint16_t(r1 & 0xFFBF)));  glue_charge(24);
  m68k_write16(A6 + 4, glue_nz<16>(m68k_read16(gram::vdp_reg1_shadow)));    glue_charge(24);
}

// The placing routine's arguments from the picture block at A2 (A1, the
// plane image, set by the caller): A0 := A2 + its map offset, D1/D2 := its
// width and height, D3/D4 := the plane's bytes per row and rows, D6/D7 :=
// the cell. Eight instructions.
inline void fe_map_args(uint16_t column, uint16_t row) {
  A0 = A2;                                                                   glue_charge(4);
  A0 += m68k_read32(A2 + 4);                                                 glue_charge(18);
  glue_set<16>(D1, glue_nz<16>(m68k_read16(A2)));                            glue_charge(8);
  glue_set<16>(D2, glue_nz<16>(m68k_read16(A2 + 2)));                        glue_charge(12);
  glue_set<16>(D3, glue_nz<16>(m68k_read16(gram::plane_row_bytes)));         glue_charge(16);
  glue_set<16>(D4, glue_nz<16>(m68k_read16(gram::plane_rows)));              glue_charge(16);
  glue_set<16>(D6, glue_nz<16>(column));                                     glue_charge(8);
  glue_set<16>(D7, glue_nz<16>(row));                                        glue_charge(8);
}

// The immediate DMA's arguments for the plane image at A4: A0 := A4, D0.w :=
// D3 x D4 / 2 (MULU, LSR.W #1: the image in words), D1.w := the plane's VRAM
// address. Five instructions.
inline void fe_plane_copy_args(uint16_t vram) {
  A0 = A4;                                                                   glue_charge(4);
  glue_set<16>(D0, glue_nz<16>(D3));                                         glue_charge(4);
  { const uint32_t mc = mulu_cycles(D4); D0 = glue_mulu(D0, D4);             glue_charge(mc); }
  glue_set<16>(D0, glue_lsr<16>(D0, 1));                                     glue_charge(8);
  glue_set<16>(D1, glue_nz<16>(vram));                                       glue_charge(8);
}

// The fade-in's arguments: MOVEM.L A0-A4,-(A7); D1.w := 1; D0.w := the line
// mask; A4 := palette_buffer; A0.. := the target lines (two or four LEAs).
inline void fe_fade_in_args(uint16_t lines, uint32_t line0, uint32_t line1, uint32_t line2 = 0, uint32_t line3 = 0) {
  A7 = glue_movem_predec(0x00F8, A7, 1);                                     glue_charge(48);  // a0-a4
  glue_set<16>(D1, glue_nz<16>(1));                                          glue_charge(8);
  glue_set<16>(D0, glue_nz<16>(lines));                                      glue_charge(8);
  A4 = gram::palette_buffer;                                                 glue_charge(12);
  A0 = line0;                                                                glue_charge(12);
  A1 = line1;                                                                glue_charge(12);
  if (line2 == 0) return;
  A2 = line2;                                                                glue_charge(12);
  A3 = line3;                                                                glue_charge(12);
}
