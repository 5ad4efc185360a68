// View key streams of the per-player view pass: each offers its next item's
// distance ahead (1/16 segment, 0..$7F) or $FFFF once exhausted. The strip
// words are read backward from A2, the computer cars forward from A0 (each
// position taken relative to the previous record's), the two player pairs
// from A1; the pairs are built from both players' positions, the larger
// relative position first. Also the computer-car actor starts of both views.
//
// With segment_count 0 the relative position never comes into range: the
// loop runs on as on the cartridge and yields every pass.
#include <utility>

#include "guest/guest_ops.h"
#include "guest/race_loop/race_loop.h"
#include "guest/routines.h"

namespace {

constexpr uint32_t kP1 = gram::player1_record;
constexpr uint32_t kP2 = gram::player2_record;

}  // namespace

// Strip words: empty ones ($00xx, $FFxx) are skipped, each costing 4 of the key.
void func_00A312() {
  GLUE_ENTER();
l_00A312:
  /* 00A312 */ m68k_write16(A3V(view_strip_dist), glue_sub<16>(m68k_read16(A3V(view_strip_dist)), 4)); glue_charge(16);
  /* 00A316 */ GLUE_BCC_LOCAL(CC_MI, l_00A32C);
  /* 00A318 */ A2 -= 2; glue_set<16>(D0, glue_nz<16>(m68k_read16(A2)));               glue_charge(10);
  /* 00A31A */ m68k_write16(A3V(view_strip_word), glue_nz<16>(D0));                  glue_charge(12);
  /* 00A31E */ glue_set<16>(D0, glue_nz<16>(D0 & 0xFF00));                            glue_charge(8);
  /* 00A322 */ GLUE_BCC_LOCAL(CC_EQ, l_00A312);
  /* 00A324 */ glue_cmp<16>(D0, 0xFF00);                                              glue_charge(8);
  /* 00A328 */ GLUE_BCC_LOCAL(CC_EQ, l_00A312);
  /* 00A32A */ GLUE_RTS(0);
l_00A32C:
  /* 00A32C */ m68k_write16(A3V(view_strip_dist), glue_nz<16>(0xFFFF));              glue_charge(16);
  /* 00A332 */ GLUE_RTS(0);
}

// Computer cars: after the first car in range, the first car out of range
// ends the stream.
void func_00A334() {
  GLUE_ENTER();
l_00A334:
  /* 00A334 */ m68k_write16(A3V(view_car_left), glue_sub<16>(m68k_read16(A3V(view_car_left)), 1)); glue_charge(16);
  /* 00A338 */ GLUE_BCC_LOCAL(CC_MI, l_00A382);
  /* 00A33A */ D0 = glue_nz<32>(m68k_read32(A0)); A0 += 4;                           glue_charge(12);
  /* 00A33C */ m68k_write16(A3V(view_car_lateral), glue_nz<16>(m68k_read16(A0))); A0 += 2; glue_charge(16);
  /* 00A340 */ m68k_write16(A3V(view_car_select), glue_nz<16>(m68k_read16(A0))); A0 += 2; glue_charge(16);
  /* 00A344 */ D0 = glue_sub<32>(D0, m68k_read32(A3V(view_car_prev_pos)));           glue_charge(18);
  /* 00A348 */ m68k_write32(A3V(view_car_prev_pos), glue_add<32>(m68k_read32(A3V(view_car_prev_pos)), D0)); glue_charge(24);
  /* 00A34C */ D0 = glue_add<32>(D0, m68k_read32(A3V(view_car_rel_pos)));            glue_charge(18);
  /* 00A350 */ GLUE_BCC_LOCAL(CC_PL, l_00A35C);
  /* 00A352 */ glue_set<16>(D1, glue_nz<16>(m68k_read16(A3V(segment_count))));        glue_charge(12);
  /* 00A356 */ glue_swap(D1);                                                         glue_charge(4);
  /* 00A358 */ glue_set<16>(D1, glue_clr());                                          glue_charge(4);
  /* 00A35A */ D0 = glue_add<32>(D0, D1);                                             glue_charge(8);
l_00A35C:
  /* 00A35C */ m68k_write32(A3V(view_car_rel_pos), glue_nz<32>(D0));                 glue_charge(16);
  /* 00A360 */ glue_cmp<32>(D0, 0x00080000);                                          glue_charge(14);
  /* 00A366 */ GLUE_BCC_LOCAL(CC_CC, l_00A37C);
  /* 00A368 */ D0 = glue_lsl<32>(D0, 4);                                              glue_charge(16);
  /* 00A36A */ m68k_write16(A3V(view_car_frac), glue_nz<16>(D0));                    glue_charge(12);
  /* 00A36E */ glue_swap(D0);                                                         glue_charge(4);
  /* 00A370 */ m68k_write16(A3V(view_car_dist), glue_nz<16>(D0));                    glue_charge(12);
  /* 00A374 */ m68k_write16(A3V(view_car_in_range), glue_nz<16>(1));                 glue_charge(16);
  /* 00A37A */ GLUE_RTS(0);
l_00A37C:
  /* 00A37C */ glue_nz<16>(m68k_read16(A3V(view_car_in_range)));                      glue_charge(12);
  /* 00A380 */ GLUE_BCC_LOCAL(CC_EQ, l_00A334);
l_00A382:
  /* 00A382 */ m68k_write16(A3V(view_car_dist), glue_nz<16>(0xFFFF));               glue_charge(16);
  /* 00A388 */ GLUE_RTS(0);
}

// Player pairs: a record of -1 or out of range is skipped.
void func_00A38A() {
  GLUE_ENTER();
l_00A38A:
  /* 00A38A */ m68k_write16(A3V(view_player_left), glue_sub<16>(m68k_read16(A3V(view_player_left)), 1)); glue_charge(16);
  /* 00A38E */ GLUE_BCC_LOCAL(CC_MI, l_00A3B8);
  /* 00A390 */ D0 = glue_nz<32>(m68k_read32(A1)); A1 += 4;                           glue_charge(12);
  /* 00A392 */ m68k_write16(A3V(view_player_lateral), glue_nz<16>(m68k_read16(A1))); A1 += 2; glue_charge(16);
  /* 00A396 */ m68k_write16(A3V(view_player_select), glue_nz<16>(m68k_read16(A1))); A1 += 2; glue_charge(16);
  /* 00A39A */ glue_cmp<32>(D0, 0xFFFFFFFF);                                          glue_charge(14);
  /* 00A3A0 */ GLUE_BCC_LOCAL(CC_EQ, l_00A38A);
  /* 00A3A2 */ glue_cmp<32>(D0, 0x00080000);                                          glue_charge(14);
  /* 00A3A8 */ GLUE_BCC_LOCAL(CC_CC, l_00A38A);
  /* 00A3AA */ D0 = glue_lsl<32>(D0, 4);                                              glue_charge(16);
  /* 00A3AC */ m68k_write16(A3V(view_player_frac), glue_nz<16>(D0));                 glue_charge(12);
  /* 00A3B0 */ glue_swap(D0);                                                         glue_charge(4);
  /* 00A3B2 */ m68k_write16(A3V(view_player_dist), glue_nz<16>(D0));                 glue_charge(12);
  /* 00A3B6 */ GLUE_RTS(0);
l_00A3B8:
  /* 00A3B8 */ m68k_write16(A3V(view_player_dist), glue_nz<16>(0xFFFF));            glue_charge(16);
  /* 00A3BE */ GLUE_RTS(0);
}

// Relative position of D0 from A1, its segment brought into 0..segment_count - 1;
// -1 for a position in segment 0.
void func_00A3C0() {
  GLUE_ENTER();
  /* 00A3C0 */ D1 = glue_nz<32>(D0);                                                  glue_charge(4);
  /* 00A3C2 */ glue_swap(D1);                                                         glue_charge(4);
  /* 00A3C4 */ glue_nz<16>(D1);                                                       glue_charge(4);
  /* 00A3C6 */ GLUE_BCC_LOCAL(CC_NE, l_00A3CC);
  /* 00A3C8 */ D0 = glue_nz<32>(0xFFFFFFFF);                                          glue_charge(4);
  /* 00A3CA */ GLUE_RTS(0);
l_00A3CC:
  /* 00A3CC */ D0 = glue_sub<32>(D0, A1);                                             glue_charge(8);
  /* 00A3CE */ glue_swap(D0);                                                         glue_charge(4);
  /* 00A3D0 */ glue_nz<16>(D0);                                                       glue_charge(4);
  /* 00A3D2 */ GLUE_BCC_LOCAL(CC_PL, l_00A3DC);
l_00A3D4:
  /* 00A3D4 */ {
    const uint32_t count = m68k_read16(A3V(segment_count));
    glue_set<16>(D0, glue_add<16>(D0, count));                                        glue_charge(12);
    if (count == 0 && glue_cc(CC_MI)) glue_wait_loop_yield();  // never ends: yield every pass
  }
  /* 00A3D8 */ GLUE_BCC_LOCAL(CC_MI, l_00A3D4);
  /* 00A3DA */ GLUE_BRA_LOCAL(l_00A3E6);
l_00A3DC:
  /* 00A3DC */ {
    const uint32_t count = m68k_read16(A3V(segment_count));
    glue_set<16>(D0, glue_sub<16>(D0, count));                                        glue_charge(12);
    if (count == 0 && glue_cc(CC_PL)) glue_wait_loop_yield();  // never ends: yield every pass
  }
  /* 00A3E0 */ GLUE_BCC_LOCAL(CC_PL, l_00A3DC);
  /* 00A3E2 */ glue_set<16>(D0, glue_add<16>(D0, m68k_read16(A3V(segment_count))));  glue_charge(12);
l_00A3E6:
  /* 00A3E6 */ glue_swap(D0);                                                         glue_charge(4);
  /* 00A3E8 */ GLUE_RTS(0);
}

// Both players' pairs measured from the position in A1; on a tie player 2's
// record comes first.
void func_00A3EA() {
  GLUE_ENTER();
  /* 00A3EA */ D0 = glue_nz<32>(m68k_read32(at3<kP2 + gram::pr_view_track_pos>()));  glue_charge(16);
  /* 00A3EE */ GLUE_BSR_S(00A3EE, 00A3C0);
  /* 00A3F0 */ D2 = glue_nz<32>(D0);                                                  glue_charge(4);
  /* 00A3F2 */ D0 = glue_nz<32>(m68k_read32(at3<kP1 + gram::pr_view_track_pos>()));  glue_charge(16);
  /* 00A3F6 */ GLUE_BSR_S(00A3F6, 00A3C0);
  /* 00A3F8 */ D1 = glue_nz<32>(m68k_read32(at3<kP1 + gram::pr_view_pair_word>()));  glue_charge(16);
  /* 00A3FC */ D3 = glue_nz<32>(m68k_read32(at3<kP2 + gram::pr_view_pair_word>()));  glue_charge(16);
  /* 00A400 */ glue_cmp<32>(D2, D0);                                                  glue_charge(6);
  /* 00A402 */ GLUE_BCC_LOCAL(CC_CS, l_00A408);
  /* 00A404 */ std::swap(D0, D2);                                                     glue_charge(6);
  /* 00A406 */ std::swap(D1, D3);                                                     glue_charge(6);
l_00A408:
  /* 00A408 */ A1 = A3V(view_player_pairs);                                           glue_charge(8);
  /* 00A40C */ glue_movem_store(0x000F, A1, 1);                                       glue_charge(40);
  /* 00A410 */ GLUE_RTS(0);
}

// Computer-car actor start of player 1's view: the key's distance-table word;
// a negative word makes no request.
void func_00A4E8() {
  GLUE_ENTER();
  /* 00A4E8 */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A3V(view_car_dist))));       glue_charge(12);
  /* 00A4EC */ m68k_write16(A3V(view_car_dist_copy), glue_nz<16>(D0));               glue_charge(12);
  /* 00A4F0 */ glue_set<16>(D2, glue_nz<16>(m68k_read16(A3V(view_car_frac))));       glue_charge(12);
  /* 00A4F4 */ glue_set<16>(D1, glue_nz<16>(m68k_read16(A3V(view_car_lateral))));    glue_charge(12);
  /* 00A4F8 */ A0 = m68k_read32(A3V(car_distance_table_ptr));                         glue_charge(16);
  /* 00A4FC */ glue_set<16>(D6, glue_nz<16>(D0));                                     glue_charge(4);
  /* 00A4FE */ glue_set<16>(D6, glue_add<16>(D6, D6));                                glue_charge(4);
  /* 00A500 */ glue_set<16>(D7, glue_nz<16>(m68k_read16(A0 + glue_sext16(D6))));     glue_charge(14);
  /* 00A504 */ GLUE_BCC_LOCAL(CC_MI, l_00A514);
  /* 00A506 */ m68k_write16(A3V(view_tile_select), glue_nz<16>(m68k_read16(A3V(view_car_select)))); glue_charge(20);
  /* 00A50C */ clr_w<gram::actor_request_word>();
  /* 00A510 */ GLUE_BSR_W(00A510, 00AFC2);
l_00A514:
  /* 00A514 */ GLUE_RTS(0);
}

// Player 2's twin: the same with player 2's actor request.
void func_00A516() {
  GLUE_ENTER();
  /* 00A516 */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A3V(view_car_dist))));       glue_charge(12);
  /* 00A51A */ m68k_write16(A3V(view_car_dist_copy), glue_nz<16>(D0));               glue_charge(12);
  /* 00A51E */ glue_set<16>(D2, glue_nz<16>(m68k_read16(A3V(view_car_frac))));       glue_charge(12);
  /* 00A522 */ glue_set<16>(D1, glue_nz<16>(m68k_read16(A3V(view_car_lateral))));    glue_charge(12);
  /* 00A526 */ A0 = m68k_read32(A3V(car_distance_table_ptr));                         glue_charge(16);
  /* 00A52A */ glue_set<16>(D6, glue_nz<16>(D0));                                     glue_charge(4);
  /* 00A52C */ glue_set<16>(D6, glue_add<16>(D6, D6));                                glue_charge(4);
  /* 00A52E */ glue_set<16>(D7, glue_nz<16>(m68k_read16(A0 + glue_sext16(D6))));     glue_charge(14);
  /* 00A532 */ GLUE_BCC_LOCAL(CC_MI, l_00A542);
  /* 00A534 */ m68k_write16(A3V(view_tile_select), glue_nz<16>(m68k_read16(A3V(view_car_select)))); glue_charge(20);
  /* 00A53A */ clr_w<gram::actor_request_word>();
  /* 00A53E */ GLUE_BSR_W(00A53E, 00B008);
l_00A542:
  /* 00A542 */ GLUE_RTS(0);
}
