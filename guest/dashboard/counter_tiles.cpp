// The counter tiles: twelve 32-byte tiles in the player record, redrawn from
// the four counters' ROM glyph tables for the counters whose level changed
// since they were last drawn (no range check on the level). Each tile moves
// as eight longs into the buffer below an end pointer that then steps 64
// bytes on; counters 2 and 3 keep the pointer on the stack to reach their
// second, non-adjacent group of tiles.
#include "guest/dashboard/dashboard.h"
#include "guest/guest_ops.h"

namespace {

// $xxxx+0..+8: MOVEM.L (A0)+,D0-D7; MOVEM.L D0-D7,-(A1); LEA 64(A1),A1.
inline void copy_tile() {
  A0 = glue_movem_load(0x00FF, A0, 1);                                          glue_charge(76);
  A1 = glue_movem_predec(0xFF00, A1, 1);                                        glue_charge(72);
  A1 += 64;                                                                     glue_charge(8);
}

// MOVEQ #0,D0; MOVE.B level(A4),D0; CMP.B drawn(A4),D0: counter K's level in
// D0, Z when it is the one drawn.
template <uint32_t K>
inline void load_level() {
  D0 = glue_nz<32>(0);                                                          glue_charge(4);
  guest_move_d<8>(D0, m68k_read8(A4 + gram::pr_counter_level + K));            glue_charge(12);
  glue_cmp<8>(D0, m68k_read8(A4 + gram::pr_counter_drawn + K));                 glue_charge(12);
}

// MOVE.L A1,-(A7) / MOVEA.L (A7)+,A1.
inline void push_a1() {
  A7 -= 4;
  m68k_write32(A7, A1);                                                         glue_charge(12);
}
inline void pop_a1() {
  A1 = m68k_read32(A7);
  A7 += 4;                                                                      glue_charge(12);
}

// End of tile n of counter_tiles in the record at A4.
constexpr uint32_t tile_end(uint32_t n) { return gram::pr_counter_tiles + 32 * (n + 1); }

}  // namespace

void func_00FC5E() {
  GLUE_ENTER();
  /* 00FC5E */ A7 = glue_movem_predec(0xFF80, A7, 1);                               glue_charge(80);
  // Counter 0: a glyph of three tiles into tiles 9, 10, 11.
  /* 00FC62 */ load_level<0>();
  /* 00FC6C */ GLUE_BCC_LOCAL(CC_EQ, l_counter1);
  /* 00FC6E */ D0 = glue_mulu(D0, 96);                                              glue_charge(46);
  /* 00FC72 */ A0 = dash_rom::counter_glyphs[0];                                    glue_charge(12);
  /* 00FC78 */ A0 += glue_sext16(D0);                                               glue_charge(8);
  /* 00FC7A */ A1 = A4 + tile_end(9);                                               glue_charge(8);
  /* 00FC7E */ copy_tile();
  /* 00FC8A */ copy_tile();
  /* 00FC96 */ copy_tile();
l_counter1:
  // Counter 1: three tiles into tiles 0, 1, 2.
  /* 00FCA2 */ load_level<1>();
  /* 00FCAC */ GLUE_BCC_LOCAL(CC_EQ, l_counter2);
  /* 00FCAE */ D0 = glue_mulu(D0, 96);                                              glue_charge(46);
  /* 00FCB2 */ A0 = dash_rom::counter_glyphs[1];                                    glue_charge(12);
  /* 00FCB8 */ A0 += glue_sext16(D0);                                               glue_charge(8);
  /* 00FCBA */ A1 = A4 + tile_end(0);                                               glue_charge(8);
  /* 00FCBE */ copy_tile();
  /* 00FCCA */ copy_tile();
  /* 00FCD6 */ copy_tile();
l_counter2:
  // Counter 2: four tiles into tiles 3, 4 and 6, 7.
  /* 00FCE2 */ load_level<2>();
  /* 00FCEC */ GLUE_BCC_LOCAL(CC_EQ, l_counter3);
  /* 00FCEE */ glue_set<16>(D0, glue_lsl<16>(D0, 7));                               glue_charge(20);
  /* 00FCF0 */ A0 = dash_rom::counter_glyphs[2];                                    glue_charge(12);
  /* 00FCF6 */ A0 += glue_sext16(D0);                                               glue_charge(8);
  /* 00FCF8 */ A1 = A4 + tile_end(3);                                               glue_charge(8);
  /* 00FCFC */ push_a1();
  /* 00FCFE */ copy_tile();
  /* 00FD0A */ copy_tile();
  /* 00FD16 */ pop_a1();
  /* 00FD18 */ A1 += 96;                                                            glue_charge(8);
  /* 00FD1C */ copy_tile();
  /* 00FD28 */ copy_tile();
l_counter3:
  // Counter 3: two tiles into tiles 5 and 8.
  /* 00FD34 */ load_level<3>();
  /* 00FD3E */ GLUE_BCC_LOCAL(CC_EQ, l_drawn);
  /* 00FD40 */ glue_set<16>(D0, glue_lsl<16>(D0, 6));                               glue_charge(18);
  /* 00FD42 */ A0 = dash_rom::counter_glyphs[3];                                    glue_charge(12);
  /* 00FD48 */ A0 += glue_sext16(D0);                                               glue_charge(8);
  /* 00FD4A */ A1 = A4 + tile_end(5);                                               glue_charge(8);
  /* 00FD4E */ push_a1();
  /* 00FD50 */ copy_tile();
  /* 00FD5C */ pop_a1();
  /* 00FD5E */ A1 += 96;                                                            glue_charge(8);
  /* 00FD62 */ copy_tile();
l_drawn:
  /* 00FD6E */ m68k_write32(A4 + gram::pr_counter_drawn, glue_nz<32>(m68k_read32(A4 + gram::pr_counter_level)));  glue_charge(28);
  /* 00FD74 */ A7 = glue_movem_load(0x01FF, A7, 1);                                 glue_charge(84);
  /* 00FD78 */ GLUE_RTS(0);
}
