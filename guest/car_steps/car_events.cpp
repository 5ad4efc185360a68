// The car events: a contact strength (unsigned) of $0C00 or more may start
// one of the car's two timed sequences, A (+730 := +-39, from $1200) or B
// (+728 := +-16 below $1000, else +-32), in the direction of the lateral
// word's sign, when the look-ahead finds no object in the next 20 segments
// and the race frame count is even; otherwise counter slot 0 with 1 and
// banner message 20. The look-ahead also serves the car step.
#include "guest/car_steps/car_steps.h"
#include "guest/routines.h"
#include "guest/guest_ops.h"

// In: D0.w the strength. Its RTS (and the banner routine's, after the tail
// jump) applies the displacement it was entered with.
void func_00929A() {
  GLUE_ENTER();
  /* 00929A */ glue_cmp<16>(D0, 0x0C00);                                                           glue_charge(8);
  /* 00929E */ GLUE_BCC_LOCAL(CC_CS, l_return);
  /* 0092A2 */ guest_move_d<16>(D1, 16);                                                           glue_charge(8);
  /* 0092A6 */ glue_cmp<16>(D0, 0x1000);                                                           glue_charge(8);
  /* 0092AA */ GLUE_BCC_LOCAL(CC_CS, l_sequence_b);
  /* 0092AC */ glue_set<16>(D1, glue_add<16>(D1, 16));                                             glue_charge(8);
  /* 0092B0 */ glue_cmp<16>(D0, 0x1200);                                                           glue_charge(8);
  /* 0092B4 */ GLUE_BCC_LOCAL(CC_CS, l_sequence_b);

  // Sequence A: 39 cells, by the sign of the lateral word.
  /* 0092B6 */ GLUE_BSR_W(0092B6, 009336);
  /* 0092BA */ GLUE_BCC_LOCAL(CC_EQ, l_message);
  /* 0092BE */ glue_btst(m68k_read8(A3VO(race_vblank_count, 1)), 0);                               glue_charge(16);
  /* 0092C4 */ GLUE_BCC_LOCAL(CC_NE, l_message);
  /* 0092C6 */ glue_nz<8>(m68k_read8(A4 + gram::pr_banner_step));                                  glue_charge(12);
  /* 0092CA */ GLUE_BCC_LOCAL(CC_EQ, l_a_banner_kept);
  /* 0092CC */ m68k_read8(A4 + gram::pr_banner_code); m68k_write8(A4 + gram::pr_banner_code, glue_clr()); glue_charge(16);
  /* 0092D0 */ m68k_read8(A4 + gram::pr_banner_step); m68k_write8(A4 + gram::pr_banner_step, glue_clr()); glue_charge(16);
l_a_banner_kept:
  /* 0092D4 */ guest_move_d<16>(D1, 39);                                                           glue_charge(8);
  /* 0092D8 */ glue_btst(m68k_read8(A4 + gram::pr_lateral), 7);                                    glue_charge(16);
  /* 0092DE */ GLUE_BCC_LOCAL(CC_EQ, l_a_direction);
  /* 0092E0 */ glue_set<16>(D1, glue_neg<16>(D1));                                                 glue_charge(4);
l_a_direction:
  /* 0092E2 */ m68k_write16(A4 + gram::pr_sequence_a, glue_nz<16>(D1));                            glue_charge(12);
  /* 0092E6 */ m68k_write8(A4 + gram::pr_sequence_divider, glue_nz<8>(1));                         glue_charge(16);
l_return:
  /* 0092EC */ GLUE_RTS(0);

  // No sequence: counter slot 0 with 1 and message 20.
l_message:
  /* 0092EE */ guest_move_d<16>(D0, 1);                                                            glue_charge(8);
  /* 0092F2 */ GLUE_BSR_W(0092F2, 008BC8);
  /* 0092F6 */ guest_move_d<16>(D0, 20);                                                           glue_charge(8);
  /* 0092FA */ glue_set<16>(D1, glue_clr());                                                       glue_charge(4);
  /* 0092FC */ GLUE_JMP_L(0102DC);

  // Sequence B: D1 cells (16 or 32), by the sign of the lateral word.
l_sequence_b:
  /* 009302 */ GLUE_BSR_W(009302, 009336);
  /* 009306 */ GLUE_BCC_LOCAL(CC_EQ, l_message);
  /* 00930A */ glue_btst(m68k_read8(A3VO(race_vblank_count, 1)), 0);                               glue_charge(16);
  /* 009310 */ GLUE_BCC_LOCAL(CC_NE, l_message);
  /* 009312 */ glue_nz<8>(m68k_read8(A4 + gram::pr_banner_step));                                  glue_charge(12);
  /* 009316 */ GLUE_BCC_LOCAL(CC_EQ, l_b_banner_kept);
  /* 009318 */ m68k_read8(A4 + gram::pr_banner_code); m68k_write8(A4 + gram::pr_banner_code, glue_clr()); glue_charge(16);
  /* 00931C */ m68k_read8(A4 + gram::pr_banner_step); m68k_write8(A4 + gram::pr_banner_step, glue_clr()); glue_charge(16);
l_b_banner_kept:
  /* 009320 */ glue_btst(m68k_read8(A4 + gram::pr_lateral), 7);                                    glue_charge(16);
  /* 009326 */ GLUE_BCC_LOCAL(CC_EQ, l_b_direction);
  /* 009328 */ glue_set<16>(D1, glue_neg<16>(D1));                                                 glue_charge(4);
l_b_direction:
  /* 00932A */ m68k_write16(A4 + gram::pr_sequence_b, glue_nz<16>(D1));                            glue_charge(12);
  /* 00932E */ m68k_write8(A4 + gram::pr_sequence_divider, glue_nz<8>(1));                         glue_charge(16);
  /* 009334 */ GLUE_RTS(0);
}

// The look-ahead: Z set when one of the codes $8A, $F8, $F9, $FC, $FD lies
// in object byte +2, +4 or +6 of the car's segment record or the 19 after it
// (D0.w the code), or when track_effect_flag turns the scan off (D0.w 0);
// else Z from the caller's D1.w.
void func_009336() {
  GLUE_ENTER();
  /* 009336 */ glue_nz<8>(m68k_read8(A3V(track_effect_flag)));                                     glue_charge(12);
  /* 00933A */ GLUE_BCC_LOCAL(CC_NE, l_off);
  /* 00933E */ guest_move_d<16>(D0, m68k_read16(A4 + gram::pr_position));                          glue_charge(12);
  /* 009342 */ A0 = A3V(segment_wrap_table);                                                        glue_charge(8);
  /* 009346 */ glue_set<8>(D0, glue_nz<8>(m68k_read8(A0 + glue_sext16(D0))));                      glue_charge(14);
  /* 00934A */ glue_set<16>(D0, glue_nz<16>(D0 & 0xFF));                                           glue_charge(8);
  /* 00934E */ glue_set<16>(D0, glue_lsl<16>(D0, 4));                                             glue_charge(14);
  /* 009350 */ A0 = A3VO(segment_table, 2);                                                         glue_charge(8);
  /* 009354 */ A0 += glue_sext16(D0);                                                               glue_charge(8);
  /* 009356 */ guest_move_d<16>(D7, 19);                                                           glue_charge(8);
  /* 00935A */ glue_set<16>(D0, glue_clr());                                                       glue_charge(4);
  /* 00935C */ guest_move_d<16>(D2, 0x8A);                                                         glue_charge(8);
  /* 009360 */ guest_move_d<16>(D3, 0xF8);                                                         glue_charge(8);
  /* 009364 */ guest_move_d<16>(D4, 0xF9);                                                         glue_charge(8);
  /* 009368 */ guest_move_d<16>(D5, 0xFC);                                                         glue_charge(8);
  /* 00936C */ guest_move_d<16>(D6, 0xFD);                                                         glue_charge(8);
l_record:
  // Bytes +2, +4, +6 of the record ($009370, $009386, $00939E), each
  // against the five codes in turn.
  for (uint32_t k = 0; k < 3; ++k) {
    glue_set<8>(D0, glue_nz<8>(m68k_read8(A0 + 2 * k)));                                           glue_charge(k == 0 ? 8 : 12);
    for (const uint32_t code : {D2, D3, D4, D5, D6}) {
      glue_cmp<16>(D0, code);                                                                       glue_charge(4);
      GLUE_BCC_LOCAL(CC_EQ, l_found);
    }
  }
  /* 0093B6 */ A0 += 16;                                                                             glue_charge(8);
  /* 0093BA */ GLUE_DBRA(7, l_record);
  /* 0093BE */ glue_nz<16>(D1);                                                                    glue_charge(4);
l_found:
  /* 0093C0 */ GLUE_RTS(0);
l_off:
  /* 0093C2 */ glue_set<16>(D0, glue_clr());                                                       glue_charge(4);
  /* 0093C4 */ GLUE_RTS(0);
}
