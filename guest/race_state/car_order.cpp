// Car-order table: every computer car of car_table moved by one frame (speed
// toward its target, sideways drift inside its segment's bounds, the advance
// along the track) and held at least $4000 behind the car above it (entry 0:
// at most ring_back16_offset ahead of the last one); a held car exchanges its
// speed and its target and drift words with that car, so no car ever changes
// its place in the table.
#include "guest/guest_ops.h"
#include "guest/race_state/race_state.h"
#include "guest/routines.h"

void func_00D98A() {
  GLUE_ENTER();
  /* 00D98A */ A0 = A3VO(car_table, 0);                                                   glue_charge(8);
  /* 00D98E */ A1 = A3VO(segment_table, 0);                                               glue_charge(8);
  /* 00D992 */ A2 = A3VO(segment_lookup, 0);                                              glue_charge(8);
  /* 00D996 */ guest_move_d<16>(D7, m68k_read16(A3V(car_count)));                        glue_charge(12);
l_car:
  // P, L, S, T, V.
  /* 00D99A */ D0 = glue_nz<32>(m68k_read32(A0));                                         glue_charge(12);
  /* 00D99C */ guest_move_d<16>(D1, m68k_read16(A0 + 4));                                 glue_charge(12);
  /* 00D9A0 */ guest_move_d<16>(D2, m68k_read16(A0 + 6));                                 glue_charge(12);
  /* 00D9A4 */ guest_move_d<16>(D3, m68k_read16(A0 + 8));                                 glue_charge(12);
  /* 00D9A8 */ guest_move_d<16>(D4, m68k_read16(A0 + 10));                                glue_charge(12);
  // Speed: (G - S) / 128 + 1 toward the target G, never past it.
  /* 00D9AC */ guest_move_d<16>(D5, D3);                                                  glue_charge(4);
  /* 00D9AE */ glue_set<16>(D5, glue_add<16>(D5, m68k_read16(A3V(car_speed_bonus))));    glue_charge(12);
  /* 00D9B2 */ guest_move_d<16>(D6, D5);                                                  glue_charge(4);
  /* 00D9B4 */ glue_set<16>(D6, glue_sub<16>(D6, D2));                                    glue_charge(4);
  /* 00D9B6 */ glue_set<16>(D6, glue_lsr<16>(D6, 7));                                     glue_charge(20);
  /* 00D9B8 */ glue_set<16>(D2, glue_add<16>(D2, D6));                                    glue_charge(4);
  /* 00D9BA */ glue_set<16>(D2, glue_add<16>(D2, 1));                                     glue_charge(4);
  /* 00D9BC */ glue_cmp<16>(D5, D2);                                                      glue_charge(4);
  /* 00D9BE */ GLUE_BCC_LOCAL(CC_CC, l_drift);
  /* 00D9C0 */ guest_move_d<16>(D2, D5);                                                  glue_charge(4);
l_drift:
  // Drift between the segment's bounds W (+14) and H (+15), x 16.
  /* 00D9C2 */ D6 = glue_nz<32>(D0);                                                      glue_charge(4);
  /* 00D9C4 */ glue_swap(D6);                                                             glue_charge(4);
  /* 00D9C6 */ D5 = glue_nz<32>(0);                                                       glue_charge(4);
  /* 00D9C8 */ guest_move_d<8>(D5, m68k_read8(A2 + glue_sext16(D6)));                     glue_charge(14);
  /* 00D9CC */ glue_set<16>(D5, glue_lsl<16>(D5, 4));                                     glue_charge(14);
  /* 00D9CE */ guest_move_d<8>(D6, m68k_read8(A1 + 15 + glue_sext16(D5)));                glue_charge(14);
  /* 00D9D2 */ glue_ext_w(D6);                                                            glue_charge(4);
  /* 00D9D4 */ glue_set<16>(D6, glue_lsl<16>(D6, 4));                                     glue_charge(14);
  /* 00D9D6 */ guest_move_d<8>(D5, m68k_read8(A1 + 14 + glue_sext16(D5)));                glue_charge(14);
  /* 00D9DA */ glue_ext_w(D5);                                                            glue_charge(4);
  /* 00D9DC */ glue_set<16>(D5, glue_lsl<16>(D5, 4));                                     glue_charge(14);
  /* 00D9DE */ glue_cmp<16>(D1, D6);                                                      glue_charge(4);
  /* 00D9E0 */ GLUE_BCC_LOCAL(CC_PL, l_above);
  /* 00D9E2 */ glue_cmp<16>(D1, D5);                                                      glue_charge(4);
  /* 00D9E4 */ GLUE_BCC_LOCAL(CC_PL, l_inside);
  /* 00D9E6 */ glue_set<16>(D1, glue_add<16>(D1, 4));                                     glue_charge(4);
  /* 00D9E8 */ glue_nz<16>(D4);                                                           glue_charge(4);
  /* 00D9EA */ GLUE_BCC_LOCAL(CC_PL, l_advance);
  /* 00D9EC */ glue_set<16>(D4, glue_neg<16>(D4));                                        glue_charge(4);
  /* 00D9EE */ GLUE_BRA_LOCAL(l_advance);
l_inside:
  /* 00D9F0 */ glue_set<16>(D1, glue_add<16>(D1, D4));                                    glue_charge(4);
  /* 00D9F2 */ GLUE_BRA_LOCAL(l_advance);
l_above:
  /* 00D9F4 */ glue_set<16>(D1, glue_sub<16>(D1, 4));                                     glue_charge(4);
  /* 00D9F6 */ glue_nz<16>(D4);                                                           glue_charge(4);
  /* 00D9F8 */ GLUE_BCC_LOCAL(CC_MI, l_advance);
  /* 00D9FA */ glue_set<16>(D4, glue_neg<16>(D4));                                        glue_charge(4);
l_advance:
  // Advance by S, or by S x $D555 / $10000 at 60 Hz.
  /* 00D9FC */ guest_move_d<16>(D5, D2);                                                  glue_charge(4);
  /* 00D9FE */ glue_nz<16>(m68k_read16(A3V(pal_flag)));                                  glue_charge(12);
  /* 00DA02 */ GLUE_BCC_LOCAL(CC_NE, l_add);
  /* 00DA04 */ D5 = glue_mulu(D5, 0xD555);                                                glue_charge(mulu_cycles(0xD555) + 4);
  /* 00DA08 */ glue_swap(D5);                                                             glue_charge(4);
l_add:
  /* 00DA0A */ glue_ext_l(D5);                                                            glue_charge(4);
  /* 00DA0C */ D0 = glue_add<32>(D0, D5);                                                 glue_charge(8);
  // The limit: the car above less $4000, or for entry 0 the last car plus
  // ring_back16_offset; D6 the other car's offset from A0.
  /* 00DA0E */ D6 = glue_nz<32>(0xFFFFFFF4);                                              glue_charge(4);
  /* 00DA10 */ glue_cmp<16>(D7, m68k_read16(A3V(car_count)));                            glue_charge(12);
  /* 00DA14 */ GLUE_BCC_LOCAL(CC_NE, l_above_car);
  /* 00DA16 */ guest_move_d<16>(D6, m68k_read16(A3V(car_table_last_offset)));           glue_charge(12);
  /* 00DA1A */ D5 = glue_nz<32>(m68k_read32(A0 + glue_sext16(D6)));                       glue_charge(18);
  /* 00DA1E */ D5 = glue_add<32>(D5, m68k_read32(A3V(ring_back16_offset)));              glue_charge(18);
  /* 00DA22 */ GLUE_BRA_LOCAL(l_limit);
l_above_car:
  /* 00DA24 */ D5 = glue_nz<32>(m68k_read32(A0 + glue_sext16(D6)));                       glue_charge(18);
  /* 00DA28 */ D5 = glue_sub<32>(D5, 0x4000);                                             glue_charge(16);
l_limit:
  /* 00DA2E */ glue_cmp<32>(D5, D0);                                                      glue_charge(6);
  /* 00DA30 */ GLUE_BCC_LOCAL(CC_CC, l_store);
  // Held at the limit: speeds and target/drift words exchanged.
  /* 00DA32 */ D0 = glue_nz<32>(D5);                                                      glue_charge(4);
  /* 00DA34 */ guest_move_d<16>(D5, m68k_read16(A0 + 6 + glue_sext16(D6)));              glue_charge(14);
  /* 00DA38 */ m68k_write16(A0 + 6 + glue_sext16(D6), glue_nz<16>(D2));                  glue_charge(14);
  /* 00DA3C */ guest_move_d<16>(D2, D5);                                                  glue_charge(4);
  /* 00DA3E */ guest_move_d<16>(D5, D3);                                                  glue_charge(4);
  /* 00DA40 */ glue_swap(D5);                                                             glue_charge(4);
  /* 00DA42 */ guest_move_d<16>(D5, D4);                                                  glue_charge(4);
  /* 00DA44 */ D3 = glue_nz<32>(m68k_read32(A0 + 8 + glue_sext16(D6)));                   glue_charge(18);
  /* 00DA48 */ m68k_write32(A0 + 8 + glue_sext16(D6), glue_nz<32>(D5));                   glue_charge(18);
  /* 00DA4C */ guest_move_d<16>(D4, D3);                                                  glue_charge(4);
  /* 00DA4E */ glue_swap(D3);                                                             glue_charge(4);
l_store:
  /* 00DA50 */ m68k_write32(A0, glue_nz<32>(D0)); A0 += 4;                                glue_charge(12);
  /* 00DA52 */ m68k_write16(A0, glue_nz<16>(D1)); A0 += 2;                                glue_charge(8);
  /* 00DA54 */ m68k_write16(A0, glue_nz<16>(D2)); A0 += 2;                                glue_charge(8);
  /* 00DA56 */ m68k_write16(A0, glue_nz<16>(D3)); A0 += 2;                                glue_charge(8);
  /* 00DA58 */ m68k_write16(A0, glue_nz<16>(D4)); A0 += 2;                                glue_charge(8);
  /* 00DA5A */ GLUE_DBRA(7, l_car);
  /* 00DA5E */ GLUE_RTS(0);
}
