// Instruction runs the pre-race screens write the same way each time.
#pragma once

#include <cstdint>

#include "guest/guest_ops.h"

// The placing arguments of the picture block at A4: A0 := its map, D1/D2 :=
// width and height, D3/D4 := the plane's bytes per row and rows. Six
// instructions.
inline void prerace_block_map_args() {
  A0 = A4;                                                                   glue_charge(4);
  A0 += m68k_read32(A4 + 4);                                                 glue_charge(18);
  glue_set<16>(D1, glue_nz<16>(m68k_read16(A4)));                            glue_charge(8);
  glue_set<16>(D2, glue_nz<16>(m68k_read16(A4 + 2)));                        glue_charge(12);
  glue_set<16>(D3, glue_nz<16>(m68k_read16(gram::plane_row_bytes)));         glue_charge(16);
  glue_set<16>(D4, glue_nz<16>(m68k_read16(gram::plane_rows)));              glue_charge(16);
}
