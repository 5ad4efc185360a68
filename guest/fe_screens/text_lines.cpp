// The text scene's line printer. Each call stands for one cell row scrolled
// in: the rows h above the visible area are blanked through the DMA queue;
// when the line delay runs out the next line of the text is printed into the
// staging area, queued for the row below the 28 visible rows and centred by
// the horizontal scroll of its pixel lines. Rows wrap modulo the plane's
// rows (a power of two).
#include "guest/boot/display.h"
#include "guest/boot/sys.h"
#include "guest/fe_screens/fe_screens.h"
#include "guest/guest_ops.h"

// A4 = TextScrollWork, A2 = the text at a spacing byte. Z set when the end
// byte was read; otherwise D0.w = 1 after a printed line. D6/D7 come back
// from words (sign-extended) after a printed line.
void func_022F28() {
  GLUE_ENTER();
  // The blank block: B = row bytes x h, filled as 2B bytes of the attribute
  // word (blocks 0 and 1), block 0 queued for the row h above the top.
  /* 022F28 */ glue_set<16>(D5, glue_nz<16>(m68k_read16(gram::text_glyph_height)));  glue_charge(16);
  /* 022F2E */ glue_set<16>(D4, glue_nz<16>(m68k_read16(gram::plane_row_bytes)));    glue_charge(16);
  /* 022F34 */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A4 + TextScrollWork::scroll)));  glue_charge(8);
  /* 022F36 */ glue_set<16>(D0, glue_lsr<16>(D0, 3));                       glue_charge(12);
  /* 022F38 */ glue_set<16>(D0, glue_sub<16>(D0, D5));                      glue_charge(4);
  /* 022F3A */ glue_set<16>(D1, glue_nz<16>(m68k_read16(gram::plane_rows))); glue_charge(16);
  /* 022F40 */ glue_set<16>(D1, glue_sub<16>(D1, 1));                       glue_charge(4);
  /* 022F42 */ glue_set<16>(D0, glue_nz<16>(D0 & D1));                      glue_charge(4);
  /* 022F44 */ { const uint32_t mc = mulu_cycles(D4); D0 = glue_mulu(D0, D4); glue_charge(mc); }
  /* 022F46 */ glue_set<16>(D0, glue_add<16>(D0, m68k_read16(gram::vram_plane_a)));  glue_charge(16);
  /* 022F4C */ glue_set<16>(D1, glue_nz<16>(D0));                           glue_charge(4);
  /* 022F4E */ glue_set<16>(D2, glue_nz<16>(D4));                           glue_charge(4);
  /* 022F50 */ { const uint32_t mc = mulu_cycles(D5); D2 = glue_mulu(D2, D5); glue_charge(mc); }
  /* 022F52 */ A0 = A4 + TextScrollWork::staging;                           glue_charge(8);
  /* 022F56 */ A1 = A0;                                                     glue_charge(4);
  /* 022F58 */ glue_set<16>(D2, glue_lsr<16>(D2, 1));                       glue_charge(8);
  /* 022F5A */ glue_set<16>(D0, glue_nz<16>(D2));                           glue_charge(4);
  /* 022F5C */ glue_set<16>(D3, glue_nz<16>(D2));                           glue_charge(4);
  /* 022F5E */ glue_set<16>(D3, glue_sub<16>(D3, 1));                       glue_charge(4);
  /* 022F60 */ glue_set<16>(D5, glue_nz<16>(m68k_read16(gram::text_tile_base)));  glue_charge(16);
  /* 022F66 */ glue_set<16>(D4, glue_nz<16>(D5));                           glue_charge(4);
  /* 022F68 */ glue_swap(D4);                                               glue_charge(4);
  /* 022F6A */ glue_set<16>(D4, glue_nz<16>(D5));                           glue_charge(4);
fill:
  /* 022F6C */ m68k_write32(A1, glue_nz<32>(D4)); A1 += 4;                  glue_charge(12);
  /* 022F6E */ GLUE_DBRA(3, fill);
  /* 022F72 */ D2 = glue_nz<32>(0x00804000);                                glue_charge(12);
  /* 022F78 */ GLUE_JSR_L(022F78, 001272);
  // The line delay.
  /* 022F7E */ m68k_write16(A4 + TextScrollWork::delay, glue_sub<16>(m68k_read16(A4 + TextScrollWork::delay), 1));  glue_charge(16);
  /* 022F82 */ GLUE_BCC_LOCAL(CC_NE, done);
  // The next line: its spacing byte (0 ends the text), then its codes
  // printed at row 1, column 0 of the staging area.
  /* 022F86 */ glue_set<16>(D2, glue_clr());                                glue_charge(4);
  /* 022F88 */ glue_set<8>(D2, glue_nz<8>(m68k_read8(A2))); A2 += 1;       glue_charge(8);
  /* 022F8A */ GLUE_BCC_LOCAL(CC_EQ, done);
  /* 022F8E */ m68k_write16(A4 + TextScrollWork::delay, glue_nz<16>(D2));   glue_charge(12);
  /* 022F92 */ glue_set<16>(D2, glue_nz<16>(0));                            glue_charge(8);
  /* 022F96 */ glue_set<16>(D1, glue_nz<16>(1));                            glue_charge(8);
  /* 022F9A */ A0 = A2;                                                     glue_charge(4);
  /* 022F9C */ A7 -= 4; m68k_write32(A7, glue_nz<32>(A0));                  glue_charge(12);
  /* 022F9E */ GLUE_JSR_L(022F9E, 001864);
  /* 022FA4 */ A2 = A0;                                                     glue_charge(4);
  // Block 1 queued for the row below the 28 visible rows.
  /* 022FA6 */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A4 + TextScrollWork::scroll)));  glue_charge(8);
  /* 022FA8 */ glue_set<16>(D0, glue_lsr<16>(D0, 3));                       glue_charge(12);
  /* 022FAA */ glue_set<16>(D0, glue_add<16>(D0, 28));                      glue_charge(8);
  /* 022FAE */ glue_set<16>(D1, glue_nz<16>(m68k_read16(gram::plane_rows))); glue_charge(16);
  /* 022FB4 */ glue_set<16>(D1, glue_sub<16>(D1, 1));                       glue_charge(4);
  /* 022FB6 */ glue_set<16>(D0, glue_nz<16>(D0 & D1));                      glue_charge(4);
  /* 022FB8 */ A7 -= 2; m68k_write16(A7, glue_nz<16>(D0));                  glue_charge(8);
  /* 022FBA */ glue_set<16>(D2, glue_nz<16>(m68k_read16(gram::plane_row_bytes)));    glue_charge(16);
  /* 022FC0 */ { const uint32_t mc = mulu_cycles(D2); D0 = glue_mulu(D0, D2); glue_charge(mc); }
  /* 022FC2 */ glue_set<16>(D0, glue_add<16>(D0, m68k_read16(gram::vram_plane_a)));  glue_charge(16);
  /* 022FC8 */ glue_set<16>(D1, glue_nz<16>(D0));                           glue_charge(4);
  /* 022FCA */ { const uint16_t h = m68k_read16(gram::text_glyph_height); D2 = glue_mulu(D2, h); glue_charge(mulu_cycles(h) + 12); }
  /* 022FD0 */ A0 = A4 + TextScrollWork::staging;                           glue_charge(8);
  /* 022FD4 */ A0 += glue_sext16(D2);                                       glue_charge(8);
  /* 022FD6 */ glue_set<16>(D0, glue_nz<16>(D2));                           glue_charge(4);
  /* 022FD8 */ glue_set<16>(D0, glue_lsr<16>(D0, 1));                       glue_charge(8);
  /* 022FDA */ D2 = glue_nz<32>(0x00804000);                                glue_charge(12);
  /* 022FE0 */ GLUE_JSR_L(022FE0, 001272);
  // Centring: the line's cells (codes x glyph width) centred in 256 pixels
  // by the horizontal scroll of each of its h x 8 pixel lines.
  /* 022FE6 */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A7))); A7 += 2;    glue_charge(8);
  /* 022FE8 */ A0 = m68k_read32(A7); A7 += 4;                               glue_charge(12);
  /* 022FEA */ D1 = glue_nz<32>(0xFFFFFFFF);                                glue_charge(4);
count:
  /* 022FEC */ glue_set<16>(D1, glue_add<16>(D1, 1));                       glue_charge(4);
  /* 022FEE */ glue_nz<8>(m68k_read8(A0)); A0 += 1;                         glue_charge(8);
  /* 022FF0 */ GLUE_BCC_LOCAL(CC_NE, count);
  /* 022FF2 */ { const uint16_t w = m68k_read16(gram::text_glyph_width); D1 = glue_mulu(D1, w); glue_charge(mulu_cycles(w) + 12); }
  /* 022FF8 */ glue_set<16>(D1, glue_lsl<16>(D1, 2));                       glue_charge(10);
  /* 022FFA */ glue_set<16>(D1, glue_sub<16>(D1, 128));                     glue_charge(8);
  /* 022FFE */ glue_set<16>(D1, glue_neg<16>(D1));                          glue_charge(4);
  /* 023000 */ glue_set<16>(D0, glue_lsl<16>(D0, 4));                       glue_charge(14);
  /* 023002 */ A0 = A4 + TextScrollWork::line_scroll;                       glue_charge(8);
  /* 023006 */ A0 += glue_sext16(D0);                                       glue_charge(8);
  /* 023008 */ A7 = glue_movem_predec(0x0300, A7, 0);                       glue_charge(16);  // d6-d7 (words)
  /* 02300C */ glue_set<16>(D7, glue_nz<16>(m68k_read16(gram::text_glyph_height)));  glue_charge(16);
  /* 023012 */ glue_set<16>(D7, glue_lsl<16>(D7, 3));                       glue_charge(12);
  /* 023014 */ glue_set<16>(D7, glue_sub<16>(D7, 1));                       glue_charge(4);
lines:
  /* 023016 */ m68k_write16(A0, glue_nz<16>(D1)); A0 += 2;                  glue_charge(8);
  /* 023018 */ GLUE_DBRA(7, lines);
  /* 02301C */ A7 = glue_movem_load(0x00C0, A7, 0);                         glue_charge(20);  // d6-d7 (words)
  /* 023020 */ glue_set<16>(D0, glue_nz<16>(1));                            glue_charge(8);
done:
  /* 023024 */ GLUE_RTS(0);
}
