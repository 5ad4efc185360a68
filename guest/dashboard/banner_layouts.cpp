// Fixed pictures the banner step appends to the race sprite list in place of,
// or beside, a player's message: the pause picture (tiles $19F-$1A8), the
// $FF183A-mode picture (tiles $1A9-$1BC, shown from the 128th race vertical
// interrupt on, 32 of every 64) and the race-start picture (the first 12 of
// the player's banner tiles). Each needs all its entries free or draws
// nothing; all of them have the priority bit set. The last two run as the
// rest of func_00FFA6, so their RTS returns to its caller.
#include "guest/dashboard/dashboard.h"
#include "guest/guest_ops.h"
#include "guest/sprites/span.h"

namespace {

// MOVE.W idx,D3; CMPI.W #k,D3; Bcc: true when k entries are free.
inline bool room_for(uint32_t k) {
  guest_move_d<16>(D3, m68k_read16(A3V(sprite_list_index)));                  glue_charge(12);
  glue_cmp<16>(D3, k);                                                         glue_charge(8);
  const bool full = glue_cc(CC_LT);                                            glue_charge(10);
  return !full;
}
// SUBQ.W #k,D3; MOVE.W D3,idx; MOVEA.L ptr,A0; LSL.W #3,D3; ADDA.W D3,A0.
inline void take(uint32_t k) {
  glue_set<16>(D3, glue_sub<16>(D3, k));                                       glue_charge(4);
  m68k_write16(A3V(sprite_list_index), glue_nz<16>(D3));                      glue_charge(12);
  A0 = m68k_read32(A3V(sprite_list_ptr));                                     glue_charge(16);
  glue_set<16>(D3, glue_lsl<16>(D3, 3));                                       glue_charge(12);
  A0 += glue_sext16(D3);                                                       glue_charge(8);
}
// One entry: y D6, the size word, attribute D4, x D5.
inline void entry(uint32_t size) {
  m68k_write16(A0, glue_nz<16>(D6)); A0 += 2;                                  glue_charge(8);
  m68k_write16(A0, glue_nz<16>(size)); A0 += 2;                                glue_charge(12);
  m68k_write16(A0, glue_nz<16>(D4)); A0 += 2;                                  glue_charge(8);
  m68k_write16(A0, glue_nz<16>(D5)); A0 += 2;                                  glue_charge(8);
}
// ADDI.W #dx,D5; ADDQ.W #dt,D4 (a register span).
inline void step(uint32_t dx, uint32_t dt) {
  const SpriteSpan s = span_begin(2, 12);
  glue_set<16>(D5, glue_add<16>(D5, dx));                                      span_step(s, 8);
  glue_set<16>(D4, glue_add<16>(D4, dt));                                      span_step(s, 4);
  span_end(s);
}
// D0.w := -40, in a two-player race `two` (MOVE.W, TST.W, BEQ.S, MOVE.W).
inline void y_shift(uint32_t two) {
  guest_move_d<16>(D0, 0xFFD8);                                                glue_charge(8);
  glue_nz<16>(m68k_read16(A3V(two_player_flag)));                             glue_charge(12);
  const bool one = glue_cc(CC_EQ);                                             glue_charge(10);
  if (!one) { guest_move_d<16>(D0, two);                                       glue_charge(8); }
}

}  // namespace

// Pause picture: y D7 + 40 in both race layouts (the two-player load is -40 too).
void func_01016C() {
  GLUE_ENTER();
  /* 01016C */ y_shift(0xFFD8);
  {
    const SpriteSpan s = span_begin(4, 24);
    /* 01017A */ guest_move_d<16>(D6, D7);                                       span_step(s, 4);
    /* 01017C */ glue_set<16>(D6, glue_sub<16>(D6, D0));                         span_step(s, 4);
    /* 01017E */ guest_move_d<16>(D5, 236);                                      span_step(s, 8);
    /* 010182 */ guest_move_d<16>(D4, 0x819F);                                   span_step(s, 8);
    span_end(s);
  }
  /* 010186 */ if (!room_for(2)) GLUE_RTS(0);
  /* 010190 */ take(2);
  /* 01019E */ entry(0x0D00);
  /* 0101A8 */ step(32, 8);
  /* 0101AE */ entry(0x0100);
  /* 0101B8 */ GLUE_RTS(0);
}

// $FF183A-mode picture: from race_vblank_count 128 on, hidden while its bit 5
// is set (so also from $8000 on, where the count is negative).
void func_0101BA() {
  GLUE_ENTER();
  /* 0101BA */ guest_move_d<16>(D0, m68k_read16(A3V(race_vblank_count)));       glue_charge(12);
  /* 0101BE */ glue_cmp<16>(D0, 128);                                            glue_charge(8);
  /* 0101C2 */ GLUE_BCC_LOCAL(CC_LT, l_done);
  /* 0101C6 */ glue_btst(D0, 5);                                                 glue_charge(10);
  /* 0101CA */ GLUE_BCC_LOCAL(CC_NE, l_done);
  /* 0101CE */ y_shift(0xFFD0);
  {
    const SpriteSpan s = span_begin(4, 24);
    /* 0101DC */ guest_move_d<16>(D6, D7);                                       span_step(s, 4);
    /* 0101DE */ glue_set<16>(D6, glue_sub<16>(D6, D0));                         span_step(s, 4);
    /* 0101E0 */ guest_move_d<16>(D5, 212);                                      span_step(s, 8);
    /* 0101E4 */ guest_move_d<16>(D4, 0x81A9);                                   span_step(s, 8);
    span_end(s);
  }
  /* 0101E8 */ if (!room_for(4)) GLUE_RTS(0);
  /* 0101F2 */ take(4);
  /* 010200 */ entry(0x0D00);
  /* 01020A */ step(32, 8);
  /* 010210 */ entry(0x0100);
  /* 01021A */ step(16, 2);
  /* 010220 */ entry(0x0D00);
  /* 01022A */ step(32, 8);
  /* 010230 */ entry(0x0100);
l_done:
  /* 01023A */ GLUE_RTS(0);
}

// Race-start picture: three 4 x 1 entries on the player's first 12 banner tiles.
void func_01023C() {
  GLUE_ENTER();
  /* 01023C */ y_shift(0xFFD0);
  {
    const SpriteSpan s = span_begin(5, 38);
    /* 01024A */ guest_move_d<16>(D6, D7);                                       span_step(s, 4);
    /* 01024C */ glue_set<16>(D6, glue_sub<16>(D6, D0));                         span_step(s, 4);
    /* 01024E */ guest_move_d<16>(D5, 208);                                      span_step(s, 8);
    /* 010252 */ guest_move_d<16>(D4, 0x81A9);                                   span_step(s, 8);
    /* 010256 */ glue_cmp<32>(A4, gram::player1_record);                         span_step(s, 14);
    span_end(s);
  }
  /* 01025C */ GLUE_BCC_LOCAL(CC_EQ, l_tiles);
  /* 01025E */ guest_move_d<16>(D4, 0x81BB);                                     glue_charge(8);
l_tiles:
  /* 010262 */ if (!room_for(3)) GLUE_RTS(0);
  /* 01026C */ take(3);
  /* 01027A */ entry(0x0C00);
  /* 010284 */ step(32, 4);
  /* 01028A */ entry(0x0C00);
  /* 010294 */ step(32, 4);
  /* 01029A */ entry(0x0C00);
  /* 0102A4 */ GLUE_RTS(0);
}
