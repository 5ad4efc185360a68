// An actor's group of sprite parts as entries of the race sprite list: each
// ActorSpritePart record is clipped against the view (bottom, extent, top,
// right, left, in that order), placed (mirrored about D1 when bit 11 of D6 is
// set) and written below sprite_list_index while the floor allows it.
#include "guest/sprites/sprites.h"
#include "guest/guest_ops.h"

namespace {
constexpr uint32_t kExtentTable = 0x00B6B0;  // ROM longs: horizontal extent (high word), vertical (low word)
}

// D1, D2, D6 and A1 are saved and restored around each record (A1 then steps
// 8); A0 and D5 are not touched: the draw dispatcher relies on both.
void func_00B6F0() {
  GLUE_ENTER();
record:
  // Save registers, top, bottom test.
  /* 00B6F0 */ A7 = glue_movem_predec(0x6240, A7, 1);                        glue_charge(40);  // MOVEM.L D1-D2/D6/A1,-(A7)
  /* 00B6F4 */ glue_set<16>(D2, glue_add<16>(D2, m68k_read16(A1)));           glue_charge(8);
  /* 00B6F6 */ glue_cmp<16>(D2, m68k_read16(A3V(actor_clip_line)));           glue_charge(12);
  /* 00B6FA */ GLUE_BCC_LOCAL(CC_GE, next);
  // Extent test: top + the record's vertical extent byte.
  /* 00B6FE */ guest_move_d<16>(D4, m68k_read16(A1 + 2));                     glue_charge(12);
  /* 00B702 */ D0 = glue_nz<32>(0);                                           glue_charge(4);
  /* 00B704 */ guest_move_d<8>(D0, D4);                                       glue_charge(4);
  /* 00B706 */ glue_set<16>(D0, glue_add<16>(D0, D2));                        glue_charge(4);
  /* 00B708 */ glue_cmp<16>(D0, m68k_read16(A3V(actor_clip_line)));           glue_charge(12);
  /* 00B70C */ GLUE_BCC_LOCAL(CC_GE, next);
  // Extent table and top test.
  /* 00B710 */ guest_move_d<16>(D0, D4);                                      glue_charge(4);
  /* 00B712 */ glue_set<16>(D0, glue_lsr<16>(D0, 6));                         glue_charge(18);
  /* 00B714 */ glue_set<16>(D0, glue_nz<16>(D0 & 0x00FC));                    glue_charge(8);
  /* 00B718 */ A2 = kExtentTable;                                             glue_charge(8);
  /* 00B71C */ D3 = glue_nz<32>(m68k_read32(A2 + glue_sext16(D0)));           glue_charge(18);
  /* 00B720 */ glue_set<16>(D3, glue_add<16>(D3, D2));                        glue_charge(4);
  /* 00B722 */ glue_cmp<16>(D3, m68k_read16(A3V(actor_clip_top)));            glue_charge(12);
  /* 00B726 */ GLUE_BCC_LOCAL(CC_LE, next);
  // Horizontal extent, mirror test, left edge.
  /* 00B72A */ glue_swap(D3);                                                 glue_charge(4);
  /* 00B72C */ glue_btst(D6, 11);                                             glue_charge(10);
  /* 00B730 */ GLUE_BCC_LOCAL(CC_NE, mirrored);
  /* 00B732 */ glue_set<16>(D1, glue_add<16>(D1, m68k_read16(A1 + 6)));       glue_charge(12);
across:
  // Horizontal tests: left edge against the right bound, right edge against the left.
  /* 00B736 */ glue_cmp<16>(D1, m68k_read16(A3V(actor_clip_right)));          glue_charge(12);
  /* 00B73A */ GLUE_BCC_LOCAL(CC_GE, next);
  /* 00B73C */ glue_set<16>(D1, glue_add<16>(D1, D3));                        glue_charge(4);
  /* 00B73E */ glue_cmp<16>(D1, m68k_read16(A3V(actor_clip_left)));           glue_charge(12);
  /* 00B742 */ GLUE_BCC_LOCAL(CC_LE, next);
  // Entry words: vertical position, attributes, size word.
  /* 00B744 */ glue_set<16>(D2, glue_add<16>(D2, m68k_read16(A3V(view_sprite_y))));  glue_charge(12);
  /* 00B748 */ guest_move_d<16>(D3, m68k_read16(A1 + 4));                     glue_charge(12);
  /* 00B74C */ guest_move_d<16>(D0, D3);                                      glue_charge(4);
  /* 00B74E */ glue_set<16>(D0, glue_nz<16>(D0 & 0x1800));                    glue_charge(8);
  /* 00B752 */ glue_set<16>(D6, glue_nz<16>(D6 ^ D0));                        glue_charge(4);
  /* 00B754 */ glue_set<16>(D3, glue_nz<16>(D3 & 0x07FF));                    glue_charge(8);
  /* 00B758 */ glue_set<16>(D6, glue_add<16>(D6, D3));                        glue_charge(4);
  /* 00B75A */ glue_nz<8>(m68k_read8(A3V(actor_drawn)));                      glue_charge(12);
  /* 00B75E */ GLUE_BCC_LOCAL(CC_EQ, not_drawn);
  /* 00B760 */ D6 = glue_bset(D6, 15);                                        glue_charge(10);
not_drawn:
  /* 00B764 */ glue_set<16>(D6, glue_nz<16>(D6 | m68k_read16(A3V(actor_priority_word))));  glue_charge(12);
  /* 00B768 */ glue_set<8>(D4, glue_clr());                                   glue_charge(4);
  // List tests.
  /* 00B76A */ A2 = m68k_read32(A3V(sprite_list_ptr));                        glue_charge(16);
  /* 00B76E */ guest_move_d<16>(D0, m68k_read16(A3V(sprite_list_index)));    glue_charge(12);
  /* 00B772 */ glue_cmp<16>(D0, m68k_read16(A3V(sprite_list_floor)));         glue_charge(12);
  /* 00B776 */ GLUE_BCC_LOCAL(CC_LE, next);
  // Entry write below slot `index`, then the index test.
  /* 00B778 */ glue_set<16>(D1, glue_add<16>(D1, 0x0080));                    glue_charge(8);
  /* 00B77C */ guest_move_d<16>(D3, D0);                                      glue_charge(4);
  /* 00B77E */ glue_set<16>(D3, glue_lsl<16>(D3, 3));                         glue_charge(12);
  /* 00B780 */ A2 += glue_sext16(D3);                                         glue_charge(8);
  /* 00B782 */ A2 -= 2; m68k_write16(A2, glue_nz<16>(D1));                    glue_charge(8);
  /* 00B784 */ A2 -= 2; m68k_write16(A2, glue_nz<16>(D6));                    glue_charge(8);
  /* 00B786 */ A2 -= 2; m68k_write16(A2, glue_nz<16>(D4));                    glue_charge(8);
  /* 00B788 */ A2 -= 2; m68k_write16(A2, glue_nz<16>(D2));                    glue_charge(8);
  /* 00B78A */ glue_set<16>(D0, glue_sub<16>(D0, 1));                         glue_charge(4);
  /* 00B78C */ glue_cmp<16>(D0, m68k_read16(A3V(sprite_list_floor)));         glue_charge(12);
  /* 00B790 */ GLUE_BCC_LOCAL(CC_LT, next);
  // Index store and count.
  /* 00B792 */ m68k_write16(A3V(sprite_list_index), glue_nz<16>(D0));         glue_charge(12);
  /* 00B796 */ m68k_write16(A3V(mask_band_line), glue_add<16>(m68k_read16(A3V(mask_band_line)), 1));  glue_charge(16);
next:
  // Restore registers, next record.
  /* 00B79A */ A7 = glue_movem_load(0x0246, A7, 1);                           glue_charge(44);  // MOVEM.L (A7)+,D1-D2/D6/A1
  /* 00B79E */ A1 += 8;                                                       glue_charge(8);
  /* 00B7A0 */ GLUE_DBRA(7, record);
  /* 00B7A4 */ GLUE_RTS(0);
mirrored:
  // Mirrored about D1: left edge = D1 - dx - w; then back to the horizontal tests.
  /* 00B7A6 */ glue_set<16>(D1, glue_sub<16>(D1, m68k_read16(A1 + 6)));       glue_charge(12);
  /* 00B7AA */ glue_set<16>(D1, glue_sub<16>(D1, D3));                        glue_charge(4);
  /* 00B7AC */ GLUE_BRA_LOCAL(across);
}
