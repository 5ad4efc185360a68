// The track-map markers: player 1, the car-table leader and (two players)
// player 2 placed at the map point of their track index; the point's offsets
// are added to the low bytes of the bases $0125 and $008A only, so there is
// no carry into the upper byte. In a two-player race entries 3-5 repeat
// entries 2, 1, 0 lowered by 103 lines.
#include "guest/dashboard/dashboard.h"
#include "guest/guest_ops.h"

namespace {

// The point at byte offset D0.w of the map-point table (A1) into entry words
// +x and +y: x := D7.w with dx added to its low byte, y := D6.w with dy.
inline void place_marker(uint32_t x_at, uint32_t y_at) {
  guest_move_d<16>(D1, D7);                                                     glue_charge(4);
  glue_set<8>(D1, glue_add<8>(D1, m68k_read8(A1 + glue_sext16(D0))));          glue_charge(14);
  m68k_write16(A0 + x_at, glue_nz<16>(D1));                                     glue_charge(12);
  guest_move_d<16>(D1, D6);                                                     glue_charge(4);
  glue_set<8>(D1, glue_add<8>(D1, m68k_read8(A1 + glue_sext16(D0) + 1)));      glue_charge(14);
  m68k_write16(A0 + y_at, glue_nz<16>(D1));                                     glue_charge(y_at == 0 ? 8 : 12);
}

// Entry at A0 + from into A2 + to: y + D7.w, the size, link and attribute long, x.
inline void lowered_copy(uint32_t from, uint32_t to) {
  guest_move_d<16>(D0, m68k_read16(A0 + from));                                 glue_charge(from == 0 ? 8 : 12);
  glue_set<16>(D0, glue_add<16>(D0, D7));                                       glue_charge(4);
  m68k_write16(A2 + to, glue_nz<16>(D0));                                       glue_charge(to == 0 ? 8 : 12);
  m68k_write32(A2 + to + 2, glue_nz<32>(m68k_read32(A0 + from + 2)));           glue_charge(28);
  m68k_write16(A2 + to + 6, glue_nz<16>(m68k_read16(A0 + from + 6)));           glue_charge(20);
}

}  // namespace

void func_00FE8A() {
  GLUE_ENTER();
  // $00FE8A-$00FE98: entries, map points, y and x bases (a register span).
  if (glue_span_ready(36)) {
    A0 = gram::map_markers;
    A1 = A3V(segment_byte_pairs);
    guest_move_d<16>(D6, 0x008A);
    guest_move_d<16>(D7, 0x0125);
    glue_span_charge(4, 36);
  } else {
    /* 00FE8A */ A0 = gram::map_markers;                                            glue_charge(12);
    /* 00FE90 */ A1 = A3V(segment_byte_pairs);                                      glue_charge(8);
    /* 00FE94 */ guest_move_d<16>(D6, 0x008A);                                      glue_charge(8);
    /* 00FE98 */ guest_move_d<16>(D7, 0x0125);                                      glue_charge(8);
  }
  // Player 1 into entry 0.
  /* 00FE9C */ guest_move_d<16>(D0, m68k_read16(A3VO(player1_record, gram::pr_track_index)));  glue_charge(12);
  /* 00FEA0 */ GLUE_BSR_W(00FEA0, 00FF3E);
  /* 00FEA4 */ place_marker(6, 0);
  // The car-table leader into entry 1.
  /* 00FEB6 */ GLUE_BSR_W(00FEB6, 00FF4E);
  /* 00FEBA */ GLUE_BSR_W(00FEBA, 00FF3E);
  /* 00FEBE */ place_marker(14, 8);
  /* 00FED2 */ glue_nz<16>(m68k_read16(A3V(two_player_flag)));                      glue_charge(12);
  /* 00FED6 */ GLUE_BCC_LOCAL(CC_NE, l_player2);
  /* 00FED8 */ GLUE_RTS(0);
l_player2:
  // Player 2 into entry 2, then entries 2, 1, 0 lowered into 3, 4, 5.
  /* 00FEDA */ guest_move_d<16>(D0, m68k_read16(A3VO(player2_record, gram::pr_track_index)));  glue_charge(12);
  /* 00FEDE */ GLUE_BSR_W(00FEDE, 00FF3E);
  /* 00FEE2 */ place_marker(22, 16);
  // $00FEF6-$00FEFA: entry 3 and the 103 lines (a register span).
  if (glue_span_ready(16)) {
    A2 = A0 + 24;
    guest_move_d<16>(D7, 103);
    glue_span_charge(2, 16);
  } else {
    /* 00FEF6 */ A2 = A0 + 24;                                                      glue_charge(8);
    /* 00FEFA */ guest_move_d<16>(D7, 103);                                         glue_charge(8);
  }
  /* 00FEFE */ lowered_copy(16, 0);
  /* 00FF12 */ lowered_copy(8, 8);
  /* 00FF28 */ lowered_copy(0, 16);
  /* 00FF3C */ GLUE_RTS(0);
}

// D0.w := 2 x the map point of track index D0.w (a signed displacement into
// segment_wrap_table); the upper half of D0 is kept, A2 := the table.
void func_00FF3E() {
  GLUE_ENTER();
  /* 00FF3E */ A2 = A3V(segment_wrap_table);                                        glue_charge(8);
  /* 00FF42 */ guest_move_d<8>(D0, m68k_read8(A2 + glue_sext16(D0)));               glue_charge(14);
  // $00FF46-$00FF4A: zero-extension and doubling (a register span).
  if (glue_span_ready(12)) {
    glue_set<16>(D0, glue_nz<16>(D0 & 0x00FF));
    glue_set<16>(D0, glue_add<16>(D0, D0));
    glue_span_charge(2, 12);
  } else {
    /* 00FF46 */ glue_set<16>(D0, glue_nz<16>(D0 & 0x00FF));                        glue_charge(8);
    /* 00FF4A */ glue_set<16>(D0, glue_add<16>(D0, D0));                            glue_charge(4);
  }
  /* 00FF4C */ GLUE_RTS(0);
}

// The car-table leader: the greatest first long of the car_count + 1 entries
// (kept while the difference to the maximum so far has its sign bit clear, so
// a later equal one wins and the maximum starts at 0), halves swapped.
void func_00FF4E() {
  GLUE_ENTER();
  // $00FF4E-$00FF52: table and maximum (a register span).
  if (glue_span_ready(14)) {
    A2 = A3V(car_view_table);
    D0 = glue_clr();
    glue_span_charge(2, 14);
  } else {
    /* 00FF4E */ A2 = A3V(car_view_table);                                          glue_charge(8);
    /* 00FF52 */ D0 = glue_clr();                                                   glue_charge(6);
  }
  /* 00FF54 */ guest_move_d<16>(D2, m68k_read16(A3V(car_count)));                   glue_charge(12);
l_car:
  /* 00FF58 */ D1 = glue_nz<32>(m68k_read32(A2));                                   glue_charge(12);
  /* 00FF5A */ A2 += 8;                                                             glue_charge(8);
  /* 00FF5C */ glue_cmp<32>(D1, D0);                                                glue_charge(6);
  /* 00FF5E */ GLUE_BCC_LOCAL(CC_MI, l_next);
  /* 00FF60 */ D0 = glue_nz<32>(D1);                                                glue_charge(4);
l_next:
  /* 00FF62 */ GLUE_DBRA(2, l_car);
  /* 00FF66 */ glue_swap(D0);                                                       glue_charge(4);
  /* 00FF68 */ GLUE_RTS(0);
}
